// report-gallery: writes one report page of every kind the module shows into a folder, through the
// module's own renderers and the bureau sandbox's answer files, with no network and no database. The
// pages are for looking at side by side: in a browser, in the report area, in a screenshot.
//
//     report-gallery OUTPUT_DIR [--logos DIR] [--answers DIR] [--groups N]
//
// --groups sets how many phone groups the largest page repeats (600,000 unless given).
//
// The logos are copied to OUTPUT_DIR/BANCO DE DADOS/Logos/ and the pages are written as if the program
// lived in OUTPUT_DIR/Programa, so every image source on the pages points at a file that is there.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "model/ConsultationRecord.h"
#include "report/ReportPageFile.h"
#include "scpc/socket/SocketReport.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/SpcaXmlRequest.h"
#include "scpc/xml/XmlReport.h"

#include "SandboxSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>

using namespace scpc;

namespace {

// The people and the company the pages are about; the sandbox's default answers do not depend on them.
const QString kCpfText = QStringLiteral("529.982.247-25");
const QString kCpfDigits = QStringLiteral("52998224725");
const QString kCnpjText = QStringLiteral("11.222.333/0001-81");
const QString kCnpjDigits = QStringLiteral("11222333000181");
const QString kMemberCode = QStringLiteral("123456");

// How many groups the largest page repeats unless told, and how large the markup-laden name grows.
constexpr int kRepeatedGroups = 600000;
constexpr int kMarkupBytes = 5 * 1024 * 1024;
constexpr int kSocketBlocks = 1000;

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "report-gallery: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The catalogue description of a code as the demo store names it; the page's title line shows it.
QString Description(const QString& code) {
    static const QMap<QString, QString> names{
        {QStringLiteral("222"), QStringLiteral("Localização e Cadastro")},
        {QStringLiteral("353"), QStringLiteral("Score Boa Vista Pessoa Física")},
        {QStringLiteral("354"), QStringLiteral("Score Boa Vista Pessoa Física 354")},
        {QStringLiteral("395"), QStringLiteral("Score Boa Vista Pessoa Física 395")},
        {QStringLiteral("621"), QStringLiteral("Relatório Empresarial Básico")},
        {QStringLiteral("624"), QStringLiteral("Relatório Empresarial 624")},
        {QStringLiteral("625"), QStringLiteral("Relatório Empresarial Completo")},
        {QStringLiteral("628"), QStringLiteral("Relatório Empresarial 628")},
        {QStringLiteral("205"), QStringLiteral("Consulta Básica SCPC")},
    };
    return names.value(code);
}

// An XML answer file filled in as the sandbox fills it for this request.
QByteArray FilledAnswer(const QString& file, const QMap<QString, QString>& values) {
    return FillTemplate(QString::fromUtf8(ReadAll(file)), values, [](const QString& v) { return v.toHtmlEscaped(); })
        .toUtf8();
}

// The first <tag>...</tag> of the answer followed by copies of itself until there are `count` in a row;
// the copies leave out the blanks between the group's elements, so the answer is nearly all groups.
QByteArray Repeat(QByteArray xml, const QByteArray& tag, int count) {
    const qsizetype start = xml.indexOf("<" + tag + ">");
    const QByteArray close = "</" + tag + ">";
    const qsizetype end = start < 0 ? -1 : xml.indexOf(close, start);
    if (end < 0)
        Fail(QStringLiteral("no group %1 in the answer").arg(QString::fromLatin1(tag)));
    const qsizetype stop = end + close.size();
    static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
    const QByteArray group = QString::fromUtf8(xml.mid(start, stop - start)).replace(blanks, QStringLiteral("><")).toUtf8();
    xml.insert(stop, group.repeated(count - 1));
    return xml;
}

// The request line the gallery's socket answers echo: transaction, version, operator and member code.
const QString kSocketRequest = QStringLiteral("CSR10C04OPERADOR DEMO  00123456");

// The whole answer as the channel hands it to the renderer: the file's blocks (placeholders showing
// their fallbacks) one after the other, every block but the last saying more follow. With `count`, the
// file's blocks are repeated up to that many.
QString SocketAnswer(const QString& file, int count = 0) {
    SocketAnswerFile read =
        ReadSocketAnswer(FillTemplate(QString::fromUtf8(ReadAll(file)), {}, [](const QString& v) { return v; }));
    if (read.Blocks.last().isEmpty() && read.Blocks.size() > 1)
        read.Blocks.removeLast();
    const int total = count > 0 ? count : int(read.Blocks.size());
    QString answer;
    for (int i = 0; i < total; ++i)
        answer += SocketBlock(kSocketRequest, i == total - 1 ? u'0' : u'1', read.Result, i + 1,
                              read.Blocks[i % read.Blocks.size()]);
    return answer;
}

class Gallery {
public:
    Gallery(QString outputDir, QString answersDir) : m_out(std::move(outputDir)), m_answers(std::move(answersDir)) {}

    // The request the module would send for `code` with these switches, and the sandbox's answer to it.
    QByteArray XmlAnswer(const QString& code, bool cpf, const ComplementData& complement,
                         const QString& file = QString()) const {
        SpcaXmlRequestInput request;
        request.MemberCode = kMemberCode;
        request.XmlPassword = QStringLiteral("demo");
        request.ConsultationCode = code;
        request.DocumentText = cpf ? kCpfText : kCnpjText;
        request.DocumentIsCpf = cpf;
        request.Complement = complement;
        const QString digits = cpf ? kCpfDigits : kCnpjDigits;
        QString name = file;
        if (name.isEmpty()) {
            name = code + u'-' + digits + QStringLiteral(".xml");
            if (!QFile::exists(m_answers + QStringLiteral("/xml/") + name))
                name = code + QStringLiteral(".xml");
        }
        QMap<QString, QString> values = XmlRequestValues(BuildSpcaXmlRequest(request).toUtf8());
        values.insert(QStringLiteral("MENSAGEM"), QStringLiteral("CÓDIGO DE ASSOCIADO OU SENHA INVÁLIDOS"));
        return FilledAnswer(m_answers + QStringLiteral("/xml/") + name, values);
    }

    void Xml(const QString& pageName, const QString& code, bool cpf, const ComplementData& complement,
             const QByteArray& answer, const QString& mode = QStringLiteral("Consulta")) {
        XmlReportInput input;
        input.AnswerText = DecodeAnswer(answer);
        input.ConsultationCode = code;
        input.Type.str_codigo_scpc = code;
        input.Type.n_tarifa = 4.9;
        input.Type.n_tarifa_score = 2.0;
        input.Mode = mode;
        input.Complement = complement;
        input.DocumentDigits = cpf ? kCpfDigits : kCnpjDigits;
        input.IsCpf = cpf;
        input.CustomerKnown = true;
        input.Context = Context();
        input.TypeDescription = Description;
        Write(pageName, answer.size(), [&](ConsultationRecord& record) { return RenderXmlReport(input, record); });
    }

    void Socket(const QString& pageName, const QString& code, const QString& answer,
                const QString& mode = QStringLiteral("Consulta")) {
        SocketReportInput input;
        input.Report = Context();
        input.ConsultationCode = code;
        if (mode != u"Resultado") {
            input.Tarifa = 2.2;
            input.TarifaScore = 0;
            input.DocumentDigits = kCpfDigits;
            input.IsCpf = true;
            input.CustomerKnown = true;
        }
        input.Mode = mode;
        Write(pageName, answer.size(),
              [&](ConsultationRecord& record) { return GerarPaginaSocket(answer, input, record); });
    }

    QString AnswerFile(const QString& relative) const { return m_answers + u'/' + relative; }
    int Failures() const { return m_failures; }

private:
    static ReportContext Context() { return {QDateTime(QDate(2026, 12, 15), QTime(0, 0)), 0}; }

    template <typename Render>
    void Write(const QString& pageName, qsizetype answerSize, Render render) {
        QElapsedTimer clock;
        clock.start();
        try {
            ConsultationRecord record;
            const RenderedReport report = render(record);
            const QString target = m_out + u'/' + pageName;
            QFile::remove(target);
            if (!QFile::rename(report.PagePath, target))
                Fail(QStringLiteral("cannot move the page to %1").arg(target));
            std::printf("%-28s answer %10lld  page %10lld bytes  %6lld ms\n", qPrintable(pageName),
                        static_cast<long long>(answerSize), static_cast<long long>(QFileInfo(target).size()),
                        static_cast<long long>(clock.elapsed()));
        } catch (const ScpcError& error) {
            ++m_failures;
            std::printf("%-28s NOT WRITTEN: %s\n", qPrintable(pageName), qPrintable(error.message()));
        }
        std::fflush(stdout);
    }

    QString m_out;
    QString m_answers;
    int m_failures = 0;
};

ComplementData PersonSwitches(bool basic) {
    ComplementData c;
    c.QuadroSocial = basic;      // S-CADASTRO-BASICO
    c.QuadroSocialRestr = !basic; // S-CADASTRO-COMPLETO
    c.Faturamento = true;        // S-LOCALIZACAO
    c.LinhaCredito = true;       // S-QUALIFICACAO
    return c;
}

ComplementData ScoreComplement() {
    ComplementData c;
    c.DDD = QStringLiteral("11");
    c.Fone = QStringLiteral("3221-4567");
    c.RG = QStringLiteral("23.456.789-X");
    return c;
}

// Every product of the company report asked for, so every optional block the answer holds is shown.
ComplementData CompanySwitches() {
    ComplementData c;
    c.QuadroSocial = c.QuadroSocialRestr = c.Participacao = c.ParticipacaoRestr = true;
    c.Decisao = c.Faturamento = c.LinhaCredito = c.Anvisa = c.MesmoEndereco = c.FolhaCheque = true;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString logos = QStringLiteral(SCPC_SOURCE_DIR "/db/logos");
    QString answers = QStringLiteral(SCPC_SOURCE_DIR "/tools/bureau-sandbox/answers");
    QString output;
    int groups = kRepeatedGroups;
    const QString usage = QStringLiteral("usage: report-gallery OUTPUT_DIR [--logos DIR] [--answers DIR] [--groups N]");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--logos" && i + 1 < args.size())
            logos = args[++i];
        else if (args[i] == u"--answers" && i + 1 < args.size())
            answers = args[++i];
        else if (args[i] == u"--groups" && i + 1 < args.size() && args[i + 1].toInt() > 0)
            groups = args[++i].toInt();
        else if (args[i].startsWith(u'-') || !output.isEmpty())
            Fail(usage);
        else
            output = args[i];
    }
    if (output.isEmpty())
        Fail(usage);

    const QString out = QFileInfo(output).absoluteFilePath();
    const QString program = out + QStringLiteral("/Programa");
    if (!QDir().mkpath(program))
        Fail(QStringLiteral("cannot create %1").arg(program));
    const ScopedProgramDirectory programDir(program);
    // The pages name the logos by their full path in the logo folder beside the program's folder.
    const QString logoDir = LogoDirectory();
    if (!QDir().mkpath(logoDir))
        Fail(QStringLiteral("cannot create %1").arg(logoDir));
    const QFileInfoList logoFiles = QDir(logos).entryInfoList(QDir::Files);
    if (logoFiles.isEmpty())
        std::fprintf(stderr, "report-gallery: no logos in %s; the pages will show broken images\n", qPrintable(logos));
    for (const QFileInfo& logo : logoFiles) {
        QFile::remove(logoDir + logo.fileName());
        if (!QFile::copy(logo.absoluteFilePath(), logoDir + logo.fileName()))
            Fail(QStringLiteral("cannot copy %1").arg(logo.absoluteFilePath()));
    }

    Gallery gallery(out, answers);

    // Person: the basic and the complete registration of the same answer, with location and
    // qualification asked for.
    for (const bool basic : {true, false}) {
        const ComplementData c = PersonSwitches(basic);
        gallery.Xml(basic ? QStringLiteral("xml-222-basico.html") : QStringLiteral("xml-222-completo.html"),
                    QStringLiteral("222"), true, c, gallery.XmlAnswer(QStringLiteral("222"), true, c));
    }
    // Score: the consumer with restrictions in every group.
    for (const char* code : {"353", "354", "395"}) {
        const QString c = QString::fromLatin1(code);
        gallery.Xml(QStringLiteral("xml-%1.html").arg(c), c, true, ScoreComplement(),
                    gallery.XmlAnswer(c, true, ScoreComplement()));
    }
    // Company: the company with every optional block.
    for (const char* code : {"621", "624", "625", "628"}) {
        const QString c = QString::fromLatin1(code);
        gallery.Xml(QStringLiteral("xml-%1.html").arg(c), c, false, CompanySwitches(),
                    gallery.XmlAnswer(c, false, CompanySwitches()));
    }
    // The bureau's error answer.
    gallery.Xml(QStringLiteral("xml-erro.html"), QStringLiteral("353"), true, ScoreComplement(),
                gallery.XmlAnswer(QStringLiteral("353"), true, ScoreComplement(), QStringLiteral("erro.xml")));

    // Text reports: an answer of three blocks with occurrences, the same blocks repeated to the most an
    // answer may have, and the bureau's error block.
    const QString textAnswerFile = gallery.AnswerFile(QStringLiteral("socket/205-12345678909.txt"));
    gallery.Socket(QStringLiteral("socket-text.html"), QStringLiteral("205"), PlainLetters(SocketAnswer(textAnswerFile)));
    gallery.Socket(QStringLiteral("socket-1000.html"), QStringLiteral("205"),
                   PlainLetters(SocketAnswer(textAnswerFile, kSocketBlocks)));
    gallery.Socket(QStringLiteral("socket-erro.html"), QStringLiteral("205"),
                   SocketBlock(kSocketRequest, u'9', u' ', 1, {QStringLiteral("ASSOCIADO NAO AUTORIZADO PARA ESTA CONSULTA")}));

    // Result mode shows a stored answer through the renderer that first wrote it, in mode "Resultado":
    // a stored XML score answer and a stored text answer.
    gallery.Xml(QStringLiteral("result-mode.html"), QStringLiteral("353"), true, ComplementData(),
                gallery.XmlAnswer(QStringLiteral("353"), true, ScoreComplement()), QStringLiteral("Resultado"));
    gallery.Socket(QStringLiteral("result-mode-socket.html"), QStringLiteral("205"),
                   PlainLetters(SocketAnswer(gallery.AnswerFile(QStringLiteral("socket/205.txt")))), QStringLiteral("Resultado"));

    // The person's name followed by 5 MB of escaped script tags (every NOME of that person carries it).
    {
        ComplementData c = PersonSwitches(true);
        QByteArray answer = gallery.XmlAnswer(QStringLiteral("222"), true, c);
        const QByteArray tag = "&lt;script&gt;alert(1)&lt;/script&gt;";
        const QByteArray name = QStringLiteral("MARIA DA CONCEIÇÃO ARAÚJO NOGUEIRA").toUtf8();
        if (!answer.contains("<NOME>" + name + "</NOME>"))
            Fail(QStringLiteral("the person's name is not in the 222 answer"));
        answer.replace("<NOME>" + name + "</NOME>",
                       "<NOME>" + name + ' ' + tag.repeated(kMarkupBytes / tag.size() + 1) + "</NOME>");
        gallery.Xml(QStringLiteral("xml-script-5mb.html"), QStringLiteral("222"), true, c, answer);
    }
    // The complete person with its first phone group repeated (600,000 times unless told): one table row
    // per phone. The phone is the smallest group of the sandbox's person and score answers, 81 bytes.
    {
        const ComplementData c = PersonSwitches(false);
        const QByteArray answer = Repeat(gallery.XmlAnswer(QStringLiteral("222"), true, c), "TELEFONE", groups);
        gallery.Xml(QStringLiteral("xml-groups-30mb.html"), QStringLiteral("222"), true, c, answer);
    }

    QDir(program).removeRecursively();
    return gallery.Failures() == 0 ? 0 : 1;
}
