#include "report/ReportPageFile.h"

#include "controller/Platform.h"
#include "controller/ScpcError.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace scpc {

QString ReportFilePath() {
    return QDir(ProgramDirectory()).filePath(QStringLiteral("Resposta.html"));
}

QString LeftLogoFile(quint8 partnerLogo) {
    static const char* const files[] = {"Brenor.png",   "Calvette.jpg", "Dorisca.jpg",
                                        "Elmastra.jpg", "Fenwald.jpg",  "Goriva.jpg"};
    QString path = LogoDirectory();
    if (partnerLogo < std::size(files))
        path += QLatin1String(files[partnerLogo]);
    return path;
}

QString RuleLine(int length) {
    return QString(std::max(length, 0), u'=');
}

// The page is written beside its final name and moved over it whole. It is not synced to disk: the page
// is a view of an answer kept in the database, and a sync costs more than everything else together.
ReportPageFile::ReportPageFile(const QString& path) : m_path(path), m_file(path + QStringLiteral(".XXXXXX")) {
    if (!m_file.open())
        Fail(m_file.errorString());
}

// An unfinished page's temporary file goes with the object (QTemporaryFile removes it).
ReportPageFile::~ReportPageFile() = default;

namespace {

// Appends one line's bytes. Every character that goes in as itself is Latin-1 outside 0x80-0x9F, where
// Windows-1252 and Latin-1 agree, so the bytes are the characters' own codes.
void AppendEncoded(QByteArray& out, QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t c = line.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(line.at(i).unicode(), line.at(i + 1).unicode()), ++i;
        else if (QChar::isSurrogate(c))
            c = 0xFFFD; // half a pair stands for nothing; shown as the replacement character
        const bool control = (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7F && c <= 0x9F);
        // Direction marks, embeddings, overrides and isolates: one in a bureau value would turn the rest
        // of its line around, the page's own labels and the document included.
        const bool direction = c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (control || direction)
            continue;
        if (c <= 0xFF) {
            out.append(char(c));
        } else {
            out.append("&#");
            out.append(QByteArray::number(uint(c)));
            out.append(';');
        }
    }
}

} // namespace

QByteArray ReportPageFile::EncodeLine(const QString& line) {
    // The page declares ISO-8859-1 and the browser decodes it as exactly that, so the few characters
    // beyond Latin-1 that Windows-1252 would put in its 0x80-0x9F bytes (the en dash, the euro sign)
    // would show as control characters there; they, and anything the code page lacks altogether, go
    // in as character references instead.
    // Control characters carry nothing a reader can see and have no byte of their own in the page: NUL,
    // the C0 controls other than tab, CR and LF, DEL and the C1 controls (U+0080-U+009F) are left out.
    // A reference would not do for them: "&#0;" is invalid and browsers read "&#128;".."&#159;" as
    // Windows-1252 punctuation, which is not what the text said. Bidirectional controls are left out too:
    // no outside value may change the direction in which the page's own text reads.
    QByteArray bytes;
    bytes.reserve(line.size());
    AppendEncoded(bytes, line);
    return bytes;
}

void ReportPageFile::WriteLine(const QString& line) {
    if (m_closed)
        Fail(QStringLiteral("a página já foi fechada"));
    // Gathered in memory and written at Close(): a page is a few dozen kilobytes, and one write costs
    // less than a thousand.
    AppendEncoded(m_bytes, line);
    m_bytes.append("\r\n");
}

void ReportPageFile::Close() {
    if (m_closed)
        return;
    if (m_file.write(m_bytes) != m_bytes.size())
        Fail(m_file.errorString());
    m_closed = true;
    if (!m_file.flush())
        Fail(m_file.errorString());
    // Qt's rename refuses an existing target; the standard library's replaces it in one step (rename on
    // POSIX, MoveFileEx with replace on Windows), so a page being shown is never missing.
    const QString temporary = m_file.fileName();
    m_file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        Fail(QString::fromLocal8Bit(error.message()));
    }
    m_file.setAutoRemove(false);
}

void ReportPageFile::Fail(const QString& what) {
    m_closed = true;
    throw ScpcError(QStringLiteral("Não foi possível gravar a página de resposta \"%1\": %2")
                        .arg(QDir::toNativeSeparators(m_path), what));
}

std::unique_ptr<ReportPageFile> WriteReportHead(const QString& answerText, const ReportContext& context) {
    if (answerText.isEmpty())
        throw ScpcError(QStringLiteral("Consulta não efetuada ou não houve retorno da consulta !!!"));

    const QString stamp =
        context.Stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString logoDirectory = LogoDirectory();

    auto page = std::make_unique<ReportPageFile>(ReportFilePath());
    const QString lines[] = {
        QStringLiteral("<Html>"),
        QStringLiteral("<head>"),
        QStringLiteral(R"(<meta name="Author" content="Tavrino Sistemas de Radaduzaded Ltda-Me">)"),
        QStringLiteral(R"(<meta name="Keywords" content="SCPC - Brenor - Tavrino">)"),
        QStringLiteral(R"(<meta name="Description" content="SCPC - Brenor - Tavrino">)"),
        QStringLiteral(R"(<meta http-equiv="Pragma" content="no-cache">)"),
        QStringLiteral(R"(<meta name="Robots" content="noarchive">)"),
        QStringLiteral(R"(<meta http-equiv="Expires" content="-1">)"),
        QStringLiteral(R"(<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">)"),
        QStringLiteral(R"(<meta http-equiv="Content-Style-Type" content="text/css">)"),
        QStringLiteral("<title>SCPC - Brenor - Tavrino</title>"),
        QStringLiteral(R"(<link rel="stylesheet" href="/geral/html/css/padrao.css" type="text/css">)"),
        QStringLiteral(R"(<script src="/geral/html/js/cmc7.js"></script>)"),
        QStringLiteral(R"(<script src="/geral/html/js/apenasnumero.js"></script>)"),
        QStringLiteral("</head>"),
        QStringLiteral(R"(<table border="0" cellpadding="0" cellspacing="0" width="100%">)"),
        QStringLiteral(" <tr>"),
        QStringLiteral(R"(    <td width="100" valign="baseline" height="29"><img src=")") +
            ReportPage::Escape(LeftLogoFile(context.PartnerLogo)) + QStringLiteral(R"("></td>)"),
        QStringLiteral(R"(    <td align="right" valign="bottom" height="33"> <img src=")") + ReportPage::Escape(logoDirectory) +
            QStringLiteral(R"(tavrino.jpg"></td>)"),
        QStringLiteral(" </tr>"),
        QStringLiteral("</table>"),
        QStringLiteral(
            R"x(<form onSubmit="return(checacampos(this))" action="AcheiPrincipal" method="POST" name="dados">)x"),
        QStringLiteral(R"(<input type="hidden" name="DataHora" value=")") + stamp + QStringLiteral(R"(">)"),
        QStringLiteral("<body>"),
        QStringLiteral(R"(<input type="hidden" name="passo" value="trestres">)"),
        QStringLiteral(R"(<td valign="top"><pre><B><font color=navy size=2></font>)"),
        QStringLiteral(R"(<table border='0' align="center" cellspacing='1' leftmargin="0" marginheight="0" )"
                       R"(marginwidth="0" rightmargin="0" topmargin="0">)"),
    };
    for (const QString& line : lines)
        page->WriteLine(line);
    return page;
}

void WriteErrorBlock(ReportPage& page, const QString& message, const PageStyle& style) {
    page.WriteLine(QStringLiteral(R"(<table border="0" cellpadding="0" cellspacing="0" width="100%">)"));
    page.WriteLine(QStringLiteral("  <tr>"));
    page.WriteLine(QStringLiteral("  \t<td align=\"center\">"));
    page.WriteLine(QStringLiteral("<font color=\"#000080\" size=6> MENSAGEM DE ERRO </font>"));
    page.WriteLine(QStringLiteral("<br>"));
    page.WriteLine(QStringLiteral("<br>"));
    page.WriteLine(QStringLiteral("   <B><font color=navy size=%1>").arg(style.MessageFontSize) +
                   ReportPage::Escape(message) + QStringLiteral("</font></B>"));
    page.WriteLine(QStringLiteral("<br>"));
    page.WriteLine(QStringLiteral("<font color=#999999 size=2>") + RuleLine(style.RuleLength) + QStringLiteral("</font>"));
    // The error block closes the centred table cell whichever channel wrote it.
    WriteClosingLines(page, XmlPageStyle);
}

void WriteClosingLines(ReportPage& page, const PageStyle& style) {
    if (style.BodyClosesTable) {
        for (const char* line : {"  </td>", "  </tr>", "</table>", "</FORM>", "</BODY>", "</HTML>"})
            page.WriteLine(QLatin1String(line));
        return;
    }
    page.WriteLine(QStringLiteral("<B><font color=navy size=2></font></B>"));
    page.WriteLine(QStringLiteral("<font color=#999999 size=2>") + RuleLine(style.RuleLength) + QStringLiteral("</font>"));
    for (const char* line : {"</FORM>", "</BODY>", "</HTML>"})
        page.WriteLine(QLatin1String(line));
}

} // namespace scpc
