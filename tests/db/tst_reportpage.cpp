/*
 * Writes the bureau's answer page into a program folder inside the test database's directory and
 * compares the file byte by byte with what the browser should get. A page starts with
 * WriteReportHead, takes more lines and replaces the previous page only on Close; after that
 * ShowReportPage hands it to the view. The tests share one database, one report context and an
 * override of the program directory, all set up once, while the folder itself is emptied before
 * each test. Some checks need no file: they collect the lines in memory or encode a single line.
 */
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Services.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "report/ReportPageFile.h"
#include "workflow/ReportDisplay.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace scpc;

namespace {

// Root writes into read-only folders; for the time of one check this thread gives up the
// capabilities that let it, so the folder's permissions count as they would for an operator.
class WithoutFileOverride {
public:
    // The zeroed header has pid 0, which means the calling thread, so other threads keep their
    // rights. Version 3 of the interface spreads the capabilities over two 32-bit blocks, hence
    // the arrays of two.
    WithoutFileOverride() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &m_header, m_saved);
        // The change is made in a copy, because the destructor needs the saved sets as they were.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // All three capabilities have numbers below 32, so they sit in the first block. Only the
        // effective set is reduced; the permitted one stays, and without it the thread could not
        // take the capabilities back.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, reduced);
    }
    // Runs during stack unwinding too, so the capabilities are back before a catch block outside
    // this object's scope is entered.
    ~WithoutFileOverride() { syscall(SYS_capset, &m_header, m_saved); }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
};

// A file that cannot be opened gives "<missing>", so a failed comparison tells a page that is not
// there from an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY returns from this helper only. It marks the test as failed, but the caller goes
// on with its next line.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds the expected file: each line in Windows-1252 and ended by CR LF, the last one included.
QByteArray Page(const QStringList& lines) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encoder.encode(line) + "\r\n";
    return bytes;
}

} // namespace

class TestReportPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void headAndErrorPage();
    void leftLogo_data();
    void leftLogo();
    void channelStyles_data();
    void channelStyles();
    void controlCharacters_data();
    void controlCharacters();
    void logoPathsEscaped();
    void emptyAnswerRefused();
    void unwritableFolder_data();
    void unwritableFolder();
    void failedRenderingKeepsPreviousPage();
    void showPausesWithEventsRunning();

private:
    // Created in initTestCase, not with the test object, and shared by all tests of the class.
    std::unique_ptr<harness::TestDb> m_db;
    QString m_programDir;
    QString m_logoDir;
    // Holds the server's date and partner 0. Tests that need another logo pass a context of their
    // own with the same stamp.
    ReportContext m_context;
    // No pause after a page while the test object lives.
    ScopedReportPause m_noPause{0};
    std::unique_ptr<ScopedProgramDirectory> m_programDirSeam;
};

// The database comes first, as its directory and alias feed everything after it. The override of
// the program directory comes last and stays in force until cleanupTestCase.
void TestReportPage::initTestCase() {
    m_db = std::make_unique<harness::TestDb>();
    // The program sits in a folder beside "BANCO DE DADOS", as installed in a store.
    m_programDir = m_db->dir() + QStringLiteral("/Sistema/ConsultaSCPC");
    // The logos are found from the program's parent folder: for ".../Sistema/ConsultaSCPC" that is
    // ".../Sistema/BANCO DE DADOS/Logos/".
    m_logoDir = m_db->dir() + QStringLiteral("/Sistema/BANCO DE DADOS/Logos/");
    m_context = {ServerClock(ClockKind::CachedDate, m_db->alias()), 0};
    m_programDirSeam = std::make_unique<ScopedProgramDirectory>(m_programDir);
}

// Qt Test calls this before every test and every data row. It clears away what the last one left,
// be it a page or the folder that took the page's name, so each starts with an empty program
// folder.
void TestReportPage::init() {
    QDir(m_programDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_programDir));
}

void TestReportPage::cleanupTestCase() {
    m_programDirSeam.reset();
}

void TestReportPage::headAndErrorPage() {
    // The expected date is asked from the database, as the page shows the server's date and not
    // that of this machine. It has no time part, hence the 00:00:00 in the hidden field.
    const QString serverDate =
        m_db->scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate().toString("dd/MM/yyyy");
    {
        auto page = WriteReportHead(QStringLiteral("<SPCA-XML/>"), m_context);
        WriteErrorBlock(*page, QStringLiteral("Documento <b>inválido</b> – Ação & cia ő"), XmlPageStyle);
        // Close puts the page in place. Without it the file would not exist when it is read below.
        page->Close();
    }
    const QStringList expected = {
        R"(<Html>)",
        R"(<head>)",
        R"(<meta name="Author" content="Tavrino Sistemas de Radaduzaded Ltda-Me">)",
        R"(<meta name="Keywords" content="SCPC - Brenor - Tavrino">)",
        R"(<meta name="Description" content="SCPC - Brenor - Tavrino">)",
        R"(<meta http-equiv="Pragma" content="no-cache">)",
        R"(<meta name="Robots" content="noarchive">)",
        R"(<meta http-equiv="Expires" content="-1">)",
        R"(<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">)",
        R"(<meta http-equiv="Content-Style-Type" content="text/css">)",
        R"(<title>SCPC - Brenor - Tavrino</title>)",
        R"(<link rel="stylesheet" href="/geral/html/css/padrao.css" type="text/css">)",
        R"(<script src="/geral/html/js/cmc7.js"></script>)",
        R"(<script src="/geral/html/js/apenasnumero.js"></script>)",
        R"(</head>)",
        R"(<table border="0" cellpadding="0" cellspacing="0" width="100%">)",
        R"( <tr>)",
        R"(    <td width="100" valign="baseline" height="29"><img src=")" + m_logoDir + R"(Brenor.png"></td>)",
        R"(    <td align="right" valign="bottom" height="33"> <img src=")" + m_logoDir + R"(tavrino.jpg"></td>)",
        R"( </tr>)",
        R"(</table>)",
        R"x(<form onSubmit="return(checacampos(this))" action="AcheiPrincipal" method="POST" name="dados">)x",
        R"(<input type="hidden" name="DataHora" value=")" + serverDate + R"( 00:00:00">)",
        R"(<body>)",
        R"(<input type="hidden" name="passo" value="trestres">)",
        R"(<td valign="top"><pre><B><font color=navy size=2></font>)",
        R"(<table border='0' align="center" cellspacing='1' leftmargin="0" marginheight="0" marginwidth="0" rightmargin="0" topmargin="0">)",
        // error block
        R"(<table border="0" cellpadding="0" cellspacing="0" width="100%">)",
        "  <tr>",
        "  \t<td align=\"center\">",
        R"(<font color="#000080" size=6> MENSAGEM DE ERRO </font>)",
        "<br>",
        "<br>",
        // the bureau's text escaped; letters beyond Latin-1 as character references
        "   <B><font color=navy size=4>Documento &lt;b&gt;inválido&lt;/b&gt; &#8211; Ação &amp; cia &#337;</font></B>",
        "<br>",
        "<font color=#999999 size=2>" + QString(110, u'=') + "</font>",
        "  </td>",
        "  </tr>",
        "</table>",
        "</FORM>",
        "</BODY>",
        "</HTML>",
    };
    const QByteArray bytes = ReadAll(m_programDir + QStringLiteral("/Resposta.html"));
    // Comparing the whole file also fixes the order of the lines, their CR LF endings and that
    // nothing follows the closing tag.
    QCOMPARE(bytes, Page(expected));
    // Checks raw bytes without the encoder used for the expected page: á, ç and ã are one byte
    // each. The en dash has a place in Windows-1252 but not in the ISO-8859-1 that the page
    // declares, so it goes out as &#8211;.
    QVERIFY(bytes.contains("inv\xe1lido&lt;/b&gt; &#8211; A\xe7\xe3o")); // single bytes of Windows-1252
}

void TestReportPage::leftLogo_data() {
    QTest::addColumn<int>("partner");
    QTest::addColumn<QString>("file");
    QTest::newRow("0") << 0 << "Brenor.png";
    QTest::newRow("1") << 1 << "Calvette.jpg";
    QTest::newRow("2") << 2 << "Dorisca.jpg";
    QTest::newRow("3") << 3 << "Elmastra.jpg";
    QTest::newRow("4") << 4 << "Fenwald.jpg";
    QTest::newRow("5") << 5 << "Goriva.jpg";
    // A number without a logo of its own gives the folder path with no file name. It is neither an
    // error nor a fallback to logo 0.
    QTest::newRow("7: bare folder") << 7 << "";
    QTest::newRow("255: bare folder") << 255 << "";
}

void TestReportPage::leftLogo() {
    QFETCH(int, partner);
    QFETCH(QString, file);
    QCOMPARE(LeftLogoFile(quint8(partner)), m_logoDir + file);

    auto page = WriteReportHead(QStringLiteral("x"), {m_context.Stamp, quint8(partner)});
    page->Close();
    const QList<QByteArray> lines = ReadAll(page->Path()).split('\n');
    // Index 17 is the eighteenth line of the head, the cell with the left logo. Splitting at the
    // line feed leaves the carriage return at the end, so the expected text carries one as well.
    QCOMPARE(lines.value(17), QString(R"(    <td width="100" valign="baseline" height="29"><img src=")" + m_logoDir +
                                      file + "\"></td>\r")
                                  .toUtf8());
}

// The two channels differ in font size and in the length of the rule, 110 signs for XML and 83 for
// the socket. Their endings differ too: XML closes the table opened by the head, while the socket
// ends the text block and draws a rule.
void TestReportPage::channelStyles_data() {
    QTest::addColumn<bool>("socket");
    QTest::addColumn<QStringList>("errorTail");
    QTest::addColumn<QStringList>("closing");

    const QStringList tableEnd = {"  </td>", "  </tr>", "</table>", "</FORM>", "</BODY>", "</HTML>"};
    QTest::newRow("xml") << false
                         << QStringList{"   <B><font color=navy size=4>Falha</font></B>", "<br>",
                                        "<font color=#999999 size=2>" + QString(110, u'=') + "</font>"} +
                                tableEnd
                         << tableEnd;
    QTest::newRow("socket") << true
                            << QStringList{"   <B><font color=navy size=3>Falha</font></B>", "<br>",
                                           "<font color=#999999 size=2>" + QString(83, u'=') + "</font>"} +
                                   tableEnd
                            << QStringList{"<B><font color=navy size=2></font></B>",
                                           "<font color=#999999 size=2>" + QString(83, u'=') + "</font>", "</FORM>",
                                           "</BODY>", "</HTML>"};
}

void TestReportPage::channelStyles() {
    QFETCH(bool, socket);
    QFETCH(QStringList, errorTail);
    QFETCH(QStringList, closing);
    const PageStyle& style = socket ? SocketPageStyle : XmlPageStyle;

    // Collects the lines in memory, so the block writers can be checked through the ReportPage
    // interface without a file or an encoding.
    class Lines : public ReportPage {
    public:
        void WriteLine(const QString& line) override { lines << line; }
        QStringList lines;
    } error, body;
    WriteErrorBlock(error, QStringLiteral("Falha"), style);
    // The first six lines, from the table tag to the second line break, do not depend on the
    // channel. The comparison therefore starts at the message itself.
    QCOMPARE(error.lines.mid(6), errorTail);
    QCOMPARE(error.lines.value(3), QStringLiteral(R"(<font color="#000080" size=6> MENSAGEM DE ERRO </font>)"));
    // Written to a page of its own, so the list holds the closing lines alone.
    WriteClosingLines(body, style);
    QCOMPARE(body.lines, closing);
}

void TestReportPage::controlCharacters_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("bytes");

    // Text decoded as Latin-1 from a Windows-1252 source, a NUL from a broken field, a form feed.
    QTest::newRow("C1 controls") << QString("Jos\u0085e\u0080 \u009F!") << QByteArray("Jose !");
    // The length of 11 is given because the text contains a NUL, at which a conversion without a
    // length would stop. Six letters and five controls go in, and only the letters come out.
    QTest::newRow("NUL and C0") << QString::fromUtf16(u"A\u0000B\u0001C\u000CD\u001BE\u007FF", 11)
                                << QByteArray("ABCDEF");
    QTest::newRow("tab kept") << QString("a\tb") << QByteArray("a\tb");
    // A letter in Latin-1 becomes one byte. Others become decimal references of their code point:
    // U+2013 is 8211 and U+0151 is 337.
    QTest::newRow("Latin-1 letters and beyond") << QString("ação – ő") << QByteArray("a\xe7\xe3o &#8211; &#337;");
    // A right-to-left override in a name would turn "CPF: 529..." around on the rest of the line.
    QTest::newRow("direction override") << QString("\u202EJOSE\u202C CPF: 52") << QByteArray("JOSE CPF: 52");
    QTest::newRow("marks and isolates") << QString("a\u200Eb\u200Fc\u202Ad\u202Be\u2066f\u2067g\u2068h\u2069i")
                                        << QByteArray("abcdefghi");
    // Only the invisible direction marks are removed. A letter from a right-to-left script is
    // content and is kept as the reference for U+05D0, which is 1488.
    QTest::newRow("Hebrew letters stay") << QString("\u05D0") << QByteArray("&#1488;");
}

void TestReportPage::controlCharacters() {
    QFETCH(QString, line);
    QFETCH(QByteArray, bytes);
    // EncodeLine works on one line without a file. Its result has no line ending.
    QCOMPARE(ReportPageFile::EncodeLine(line), bytes);
}

void TestReportPage::logoPathsEscaped() {
    // A store folder whose name holds markup characters must not break out of the image source.
    const QString root = m_db->dir() + QStringLiteral(R"(/Loja "A&B" <1>)");
    // Declared outside the block because its path is needed after the override of the program
    // directory has ended.
    std::unique_ptr<ReportPageFile> page;
    {
        // Replaces the directory set for the whole class, but only within this block. Later tests
        // rely on the usual folder being in force again.
        const ScopedProgramDirectory storeFolder(root + QStringLiteral("/ConsultaSCPC"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/ConsultaSCPC")));
        page = WriteReportHead(QStringLiteral("x"), m_context);
        page->Close();
    }
    const QList<QByteArray> lines = ReadAll(page->Path()).split('\n');
    // The expected path is escaped as a whole, so quotes, ampersand and angle brackets in the
    // folder's name must all be replaced in both logo cells.
    const QString escaped = (root + QStringLiteral("/BANCO DE DADOS/Logos/")).toHtmlEscaped();
    QCOMPARE(lines.value(17), QString(R"(    <td width="100" valign="baseline" height="29"><img src=")" + escaped +
                                      "Brenor.png\"></td>\r")
                                  .toUtf8());
    QCOMPARE(lines.value(18), QString(R"(    <td align="right" valign="bottom" height="33"> <img src=")" + escaped +
                                      "tavrino.jpg\"></td>\r")
                                  .toUtf8());
    // Makes sure the folder's name really held characters that need escaping. With a plain name
    // the two comparisons above would pass without any escaping.
    QVERIFY(escaped.contains(u"&quot;A&amp;B&quot; &lt;1&gt;"));
}

// The refusal must come before the file is touched, so the page from the last consultation stays
// as it was.
void TestReportPage::emptyAnswerRefused() {
    const QString path = ReportFilePath();
    WriteFile(path, "previous page");
    try {
        WriteReportHead(QString(), m_context);
        QFAIL("an empty answer was accepted");
    } catch (const ScpcError& error) {
        QCOMPARE(error.message(), QStringLiteral("Consulta não efetuada ou não houve retorno da consulta !!!"));
    }
    QCOMPARE(ReadAll(path), QByteArray("previous page"));
}

void TestReportPage::unwritableFolder_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only program folder") << "read-only";
    QTest::newRow("page name taken by a folder") << "folder";
}

void TestReportPage::unwritableFolder() {
    QFETCH(QString, fault);
    const QString path = ReportFilePath();
    // The owner may still list and enter the folder but not create or replace files in it. The old
    // page is written first, while that is still possible.
    if (fault == u"read-only") {
        WriteFile(path, "previous page");
        QFile::setPermissions(m_programDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        // A folder now has the page's own name, so the finished page cannot take it even though
        // the program folder is writable.
        QVERIFY(QDir().mkpath(path));
    }
    harness::HeadlessView view;
    try {
        // Lives inside the try block, so the capabilities are back before the error is examined
        // and the permissions are restored.
        WithoutFileOverride asOperator;
        auto page = WriteReportHead(QStringLiteral("<SPCA-XML/>"), m_context);
        WriteClosingLines(*page, XmlPageStyle);
        page->Close();
        // Reached only if all writing succeeded. Whichever step throws, the view must not receive
        // a page.
        ShowReportPage(view, page->Path(), page->Bytes());
        QFAIL("the page was written");
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().startsWith(u"Não foi possível gravar a página de resposta") &&
                     error.message().contains(u"Resposta.html"),
                 qPrintable(error.message()));
    }
    // Write permission has to return before the next test, or init could not empty the folder when
    // it runs without root's rights.
    QFile::setPermissions(m_programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The operator must get the error and not an old or unfinished page, so nothing may have
    // reached the view.
    QVERIFY(view.m_reports.isEmpty());
    if (fault == u"read-only")
        QCOMPARE(ReadAll(path), QByteArray("previous page"));
}

void TestReportPage::failedRenderingKeepsPreviousPage() {
    // A rendering that stops halfway (a conversion error in the body) must not leave a half page.
    const QString path = ReportFilePath();
    WriteFile(path, "previous page");
    {
        // The page is destroyed at the end of this block without Close, just as it would be when
        // an exception passes through.
        auto page = WriteReportHead(QStringLiteral("<SPCA-XML/>"), m_context);
        page->WriteLine(QStringLiteral("<br>"));
    }
    QCOMPARE(ReadAll(path), QByteArray("previous page"));
    // Nothing but the old page may be left, so a working file written beside it during rendering
    // has to be gone as well.
    QCOMPARE(QDir(m_programDir).entryList(QDir::Files), QStringList{"Resposta.html"});
}

void TestReportPage::showPausesWithEventsRunning() {
    harness::HeadlessView view;
    bool eventRan = false;
    // A timer of 0 fires only when an event loop runs. Nothing else here runs one, so the flag
    // turns true only if the pause itself processes events.
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });
    {
        // Replaces the pause of 0 that the test object holds. With no pause, the event would have
        // no time in which to run.
        const ScopedReportPause pause(50);
        ShowReportPage(view, QStringLiteral("/loja/Resposta.html"), QByteArrayLiteral("<html></html>"));
    }
    // The view only records the path it is given, so the page does not have to exist.
    QCOMPARE(view.m_reports, QStringList{QStringLiteral("/loja/Resposta.html")});
    QVERIFY(eventRan); // the window keeps painting during the pause
}

QTEST_GUILESS_MAIN(TestReportPage)
#include "tst_reportpage.moc"
