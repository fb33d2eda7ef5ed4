// A whole consultation through the XML channel, without a window: the run goes in, the sandbox answers on
// loopback, the page and the record come out; and when anything fails, nothing is left half done.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Catalogue.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "report/ReportPageFile.h"
#include "scpc/xml/HttpTransport.h"
#include "workflow/ChannelXml.h"
#include "workflow/Launch.h"
#include "workflow/ReportDisplay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;

namespace {

// Full of accented letters on purpose: a wrong guess of the encoding would show in the record, in
// the kept answer and on the page alike.
const QString kMaria = QStringLiteral("MARIA DA CONCEIÇÃO ARAÚJO NOGUEIRA");

// A file that cannot be opened reads as empty, so a check for text on a page that was not written
// fails instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page is written in windows-1252; decoded as UTF-8 its accented letters would not match the
// texts compared.
QString PageText() {
    return QStringDecoder("windows-1252").decode(ReadAll(ReportFilePath()));
}

} // namespace

// The sandbox lives as long as the class, while the database, the run and the page are new for
// each test. A test calls prepare or prepareDocument, changes the complement if it needs to, and
// hands m_run and m_view to ConsultViaXml; what came out is then read from the run's record, the
// view's list of reports, the page file and the host's row.
class TestXmlChannel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void reportReadInEveryEncoding_data();
    void reportReadInEveryEncoding();
    void errorAnswerByMode_data();
    void errorAnswerByMode();
    void failureLeavesPageAndRecord_data();
    void failureLeavesPageAndRecord();
    void badBirthDateSendsNothing();
    void sandboxAnswersRender_data();
    void sandboxAnswersRender();
    void defaultAnswersShowTheConsultedOne_data();
    void defaultAnswersShowTheConsultedOne();
    void fiveMegabyteAnswerWithMarkup();

private:
    // A run of store 1, operator 5, on consultation row 1, with the type `code` of the person kind chosen.
    void prepare(const QString& code, bool cpf = true, const QString& mode = QStringLiteral("Consulta"));
    // As prepare, with the consultation code `code` (listed in the catalogue or not) in place of the kind's
    // usual type, and `document` as the operator typed it.
    void prepareDocument(const QString& code, bool cpf, const QString& document);
    // Reads the host's row 1, the consultation prepare launches. A column nothing has written
    // gives an empty string.
    QString rowValue(const QString& column) const;

    // Declared before the seam, which takes its path: the directory is created first and removed
    // last.
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ScopedReportPause> m_noPause;
    harness::HeadlessView m_view;
    ConsultationRun m_run;
};

void TestXmlChannel::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
    m_noPause = std::make_unique<ScopedReportPause>(0);
}

void TestXmlChannel::init() {
    m_sandbox->SetFaults();
    // Reset on its own first, because an assignment alone would create the new database while the
    // old one still existed.
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    // Must come before prepare, which loads the settings from this database; a run prepared
    // earlier would not have the sandbox's address.
    m_sandbox->PointXmlAddress(*m_db);
    m_view.m_reports.clear();
    m_run = ConsultationRun{};
    QFile::remove(ReportFilePath());
}

// Leaves the run as it stands when the operator has chosen a type and typed a valid document:
// launch arguments, settings, the types of the person kind, F or J, and the document both as typed
// and as digits.
void TestXmlChannel::prepare(const QString& code, bool cpf, const QString& mode) {
    m_run = ConsultationRun(ReadLaunchArguments({QStringLiteral("1"), QStringLiteral("5"), m_db->alias(), QString(),
                                                 mode, QStringLiteral("1")}));
    m_run.Settings = LoadStartupSettings(m_db->alias());
    m_run.QueryTypes = ListQueryTypes(cpf ? QStringLiteral("F") : QStringLiteral("J"), m_db->alias());
    QVERIFY2(m_run.QueryTypes.Locate(code), qPrintable(code));
    m_run.DocumentIsCpf = cpf;
    m_run.DocumentText = cpf ? QStringLiteral("529.982.247-25") : QStringLiteral("11.222.333/0001-81");
    m_run.DocumentDigits = cpf ? QStringLiteral("52998224725") : QStringLiteral("11222333000181");
}

void TestXmlChannel::prepareDocument(const QString& code, bool cpf, const QString& document) {
    // A type that the catalogue certainly has is chosen first, and its code is then overwritten in
    // the run. That way a code such as 626 can be consulted without being in the catalogue, and
    // the database stays as it was.
    prepare(cpf ? QStringLiteral("353") : QStringLiteral("621"), cpf);
    m_run.QueryTypes.Current().str_codigo_scpc = code;
    m_run.DocumentText = document;
    m_run.DocumentDigits = document;
    // Keeps the digits alone: 45.723.174/0001-10 becomes 45723174000110.
    m_run.DocumentDigits.remove(QRegularExpression(QStringLiteral("\\D")));
}

QString TestXmlChannel::rowValue(const QString& column) const {
    return m_db->scalar(QStringLiteral("select %1 from tbl_retornoconsultasserasa where n_id_consulta = 1").arg(column))
        .toString();
}

void TestXmlChannel::reportReadInEveryEncoding_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("UTF-8") << QString();
    QTest::newRow("ISO-8859-1") << QStringLiteral("latin1");
    QTest::newRow("UTF-8 with byte-order mark") << QStringLiteral("bom");
    // An error status does not by itself fail the consultation: when the body holds a proper
    // answer, that answer is used.
    QTest::newRow("status 500 carrying the answer") << QStringLiteral("http500");
}

void TestXmlChannel::reportReadInEveryEncoding() {
    QFETCH(QString, fault);
    if (!fault.isEmpty())
        m_sandbox->SetFaults({fault});
    prepare(QStringLiteral("222"));
    m_run.Complement.QuadroSocial = true; // basic registration
    const qsizetype before = m_sandbox->Requests().size();

    QVERIFY(ConsultViaXml(m_run, m_view));

    QVERIFY(m_run.wUmClick);
    QCOMPARE(m_view.m_reports, QStringList{ReportFilePath()});
    // The same accents whichever way the bureau encoded them: in the record, the kept answer and the page.
    QCOMPARE(m_run.Record.str_cad_nome, kMaria);
    QCOMPARE(m_run.Record.str_cad_cidade, QStringLiteral("SÃO PAULO"));
    QCOMPARE(m_run.Record.str_constamrestricoes, QStringLiteral("8"));
    QVERIFY(m_run.Record.m_stringdedados.contains(kMaria));
    QVERIFY(PageText().contains(QStringLiteral("Nome: ") + kMaria));
    // The request went out once, and the row is written by the decision, not here.
    QCOMPARE(m_sandbox->Requests().size(), before + 1);
    // The row stays empty after a good answer, so closing without a decision leaves no result
    // behind.
    QVERIFY(rowValue(QStringLiteral("str_constamrestricoes")).isEmpty());
}

void TestXmlChannel::errorAnswerByMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("storedStatus");
    QTest::addColumn<QString>("storedCode");
    QTest::newRow("consultation: row written at once") << QStringLiteral("Consulta") << QStringLiteral("9")
                                                       << QStringLiteral("222");
    QTest::newRow("result mode: nothing written") << QStringLiteral("Resultado") << QString() << QString();
}

void TestXmlChannel::errorAnswerByMode() {
    QFETCH(QString, mode);
    QFETCH(QString, storedStatus);
    QFETCH(QString, storedCode);
    // The message holds angle brackets and an ampersand, so text put on the page as it came would
    // turn into markup.
    m_sandbox->SetFaults({QStringLiteral("status9=ASSOCIADO <BLOQUEADO> & SEM CRÉDITO")});
    prepare(QStringLiteral("222"), true, mode);

    // False even though a report is shown: in this channel an error answer does not count as a
    // finished consultation, unlike a socket error block, for which ConsultarSocket returns true.
    QVERIFY(!ConsultViaXml(m_run, m_view));

    QCOMPARE(m_view.m_reports, QStringList{ReportFilePath()});
    // The bureau's message is shown as text, its markup escaped.
    QVERIFY2(PageText().contains(QStringLiteral("ASSOCIADO &lt;BLOQUEADO&gt; &amp; SEM CRÉDITO")), qPrintable(PageText()));
    QCOMPARE(rowValue(QStringLiteral("str_constamrestricoes")), storedStatus);
    QCOMPARE(rowValue(QStringLiteral("str_cad_codscpc")), storedCode);
}

// Each row needs only a fragment of the message, enough to tell its cause from the others: the
// status, the content type, the place of the syntax error, the broken connection or the time
// limit.
void TestXmlChannel::failureLeavesPageAndRecord_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("expected");
    QTest::newRow("404") << QStringList{QStringLiteral("http404")} << QStringLiteral("Not Found (404)");
    QTest::newRow("HTML page") << QStringList{QStringLiteral("html")} << QStringLiteral("text/html");
    QTest::newRow("malformed answer") << QStringList{QStringLiteral("malformed")} << QStringLiteral("linha");
    QTest::newRow("closed without an answer") << QStringList{QStringLiteral("close")} << QStringLiteral("foi interrompida");
    QTest::newRow("past the time bound") << QStringList{QStringLiteral("slow=3")} << QStringLiteral("não respondeu");
}

// The failing consultation follows a good one on the same run, so there is a page and a record to
// lose. Both must come through unchanged, which means the new answer has to be complete and
// understood before anything is replaced.
void TestXmlChannel::failureLeavesPageAndRecord() {
    QFETCH(QStringList, faults);
    QFETCH(QString, expected);
    // A first consultation leaves its page and record values.
    prepare(QStringLiteral("222"));
    QVERIFY(ConsultViaXml(m_run, m_view));
    const QByteArray page = ReadAll(ReportFilePath());
    const ConsultationRecord record = m_run.Record;
    m_view.m_reports.clear();

    m_sandbox->SetFaults(faults);
    // Set only after the first consultation, which keeps the usual waits. The 300 ms is the wait
    // for the answer, well under the 3 s of the slow row.
    const ScopedXmlTimeouts shortWaits({5000, 300});
    try {
        ConsultViaXml(m_run, m_view);
        QFAIL("the consultation must fail");
    } catch (const ScpcError& e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    QVERIFY(m_view.m_reports.isEmpty());
    QCOMPARE(ReadAll(ReportFilePath()), page);
    QCOMPARE(m_run.Record.str_cad_nome, record.str_cad_nome);
    QCOMPARE(m_run.Record.m_stringdedados, record.m_stringdedados);
    QVERIFY(rowValue(QStringLiteral("str_constamrestricoes")).isEmpty());
}

// The 30th of February has the right form but is no date, so it is caught before the request is
// sent; the run is not marked as consulted and no report is shown.
void TestXmlChannel::badBirthDateSendsNothing() {
    prepare(QStringLiteral("353"));
    m_run.Complement.Nascimento = QStringLiteral("30/02/1980");
    const qsizetype before = m_sandbox->Requests().size();
    QVERIFY_THROWS_EXCEPTION(ScpcError, ConsultViaXml(m_run, m_view));
    QCOMPARE(m_sandbox->Requests().size(), before);
    QVERIFY(!m_run.wUmClick);
    QVERIFY(m_view.m_reports.isEmpty());
}

// The sandbox's answers serve the demo and the benchmarks: each renders whole, with its record values.
void TestXmlChannel::sandboxAnswersRender_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("cpf");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("onPage");
    const QString restricted = QStringLiteral("ANTÔNIO CARLOS DE ALMEIDA PRADO");
    const QString clean = QStringLiteral("JOSÉ ANTÔNIO NOGUEIRA FILHO");
    // Two rows for each code: the same code answers with restrictions or without them depending on
    // the document sent.
    for (const char* code : {"353", "354", "395"}) {
        QTest::addRow("%s with restrictions", code)
            << QString::fromLatin1(code) << true << QStringLiteral("529.982.247-25") << restricted
            << QStringLiteral("MAGAZINE ESTRELA DO SUL LTDA");
        QTest::addRow("%s clean", code) << QString::fromLatin1(code) << true << QStringLiteral("111.444.777-35") << clean
                                        << QStringLiteral("Nada Consta");
    }
    const QString company = QStringLiteral("DISTRIBUIDORA IRMÃOS PEÇANHA LTDA");
    const QString cnpj = QStringLiteral("11.222.333/0001-81");
    QTest::newRow("621 complete identification") << QStringLiteral("621") << false << cnpj << company
                                                 << QStringLiteral("Faturamento Presumido");
    QTest::newRow("623 basic identification") << QStringLiteral("623") << false << cnpj << company
                                              << QStringLiteral("ITAIM BIBI");
    QTest::newRow("624 without risk blocks") << QStringLiteral("624") << false << cnpj << company
                                             << QStringLiteral("Situação FGTS");
    QTest::newRow("625 with its status") << QStringLiteral("625") << false << cnpj << company
                                         << QStringLiteral("CONSTAM PENDÊNCIAS FINANCEIRAS");
    QTest::newRow("628 extended lists") << QStringLiteral("628") << false << cnpj << company
                                        << QStringLiteral("Ações Cíveis");
    // Outside the product codes: the report is written, no record value comes from the answer.
    QTest::newRow("626 outside every list") << QStringLiteral("626") << false << cnpj << QString()
                                            << QStringLiteral("Risco Empresarial");
}

void TestXmlChannel::sandboxAnswersRender() {
    QFETCH(QString, code);
    QFETCH(bool, cpf);
    QFETCH(QString, document);
    QFETCH(QString, name);
    QFETCH(QString, onPage);
    prepareDocument(code, cpf, document);

    QVERIFY(ConsultViaXml(m_run, m_view));
    QCOMPARE(m_run.Record.str_cad_nome, name);
    // The same status is expected for all rows, with restrictions or without, so it does not tell
    // the two apart here; the text looked for on the page does.
    QCOMPARE(m_run.Record.str_constamrestricoes, QStringLiteral("8"));
    const QString page = PageText();
    QVERIFY2(page.contains(onPage), qPrintable(onPage));
    QVERIFY(!page.contains(QStringLiteral("{{")));
}

// A default answer (by code) is about whoever was consulted: it shows the document sent and, when the
// request carries a name, that name; otherwise its own fictional one.
void TestXmlChannel::defaultAnswersShowTheConsultedOne_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("cpf");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("razao");
    QTest::addColumn<QString>("name");
    // The ampersand has to survive the way there and back: escaped in the XML and read again, it
    // must reach the record as a plain character.
    QTest::newRow("person, name sent") << "353" << true << "123.456.789-09" << "CLIENTE DE TESTE & FILHOS"
                                       << "CLIENTE DE TESTE & FILHOS";
    QTest::newRow("person, no name") << "353" << true << "123.456.789-09" << ""
                                     << "ANTÔNIO CARLOS DE ALMEIDA PRADO";
    QTest::newRow("company, name sent") << "625" << false << "45.723.174/0001-10" << "PADARIA TESTE LTDA"
                                        << "PADARIA TESTE LTDA";
    QTest::newRow("company, no name") << "628" << false << "45.723.174/0001-10" << ""
                                      << "DISTRIBUIDORA IRMÃOS PEÇANHA LTDA";
}

void TestXmlChannel::defaultAnswersShowTheConsultedOne() {
    QFETCH(QString, code);
    QFETCH(bool, cpf);
    QFETCH(QString, document);
    QFETCH(QString, razao);
    QFETCH(QString, name);
    prepareDocument(code, cpf, document);
    m_run.Complement.Razao = razao;

    QVERIFY(ConsultViaXml(m_run, m_view));
    QCOMPARE(m_run.Record.str_cad_nome, name);
    const QString page = PageText();
    // Either form of the document will do, since some layouts print it as digits and others with
    // its punctuation.
    QVERIFY2(page.contains(document) || page.contains(m_run.DocumentDigits), qPrintable(document));
    // The document of the sandbox's stored answer must not show through when someone else was
    // consulted.
    QVERIFY(!page.contains(QStringLiteral("52998224725")) && !page.contains(QStringLiteral("529.982.247-25")));
    QVERIFY(!page.contains(QStringLiteral("{{")));
}

void TestXmlChannel::fiveMegabyteAnswerWithMarkup() {
    // The person's name followed by 5 MB of script tags, over the wire: the whole answer arrives and is
    // rendered, every tag escaped on the page, and the record keeps its 50 characters of the name.
    QTemporaryDir answers;
    QVERIFY(QDir(answers.path()).mkpath(QStringLiteral("xml")));
    QFile source(SourceDir() + QStringLiteral("/tools/bureau-sandbox/answers/xml/222.xml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray answer = source.readAll();
    const QByteArray tag = "&lt;script&gt;alert(1)&lt;/script&gt;";
    // A tag is 37 bytes, and 5242880 / 37 gives 141699; one more makes 141700 tags and 5242900
    // bytes, just over 5 MB.
    const int tags = 5 * 1024 * 1024 / tag.size() + 1;
    const QByteArray name = kMaria.toUtf8();
    // Checked before the replacement, which would otherwise change nothing if the stored answer
    // were edited, and the test would go on with a small one.
    QVERIFY(answer.contains("<NOME>" + name + "</NOME>"));
    answer.replace("<NOME>" + name + "</NOME>", "<NOME>" + name + ' ' + tag.repeated(tags) + "</NOME>");
    QFile big(answers.path() + QStringLiteral("/xml/222.xml"));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write(answer) == answer.size());
    big.close();
    // A second sandbox that serves the enlarged answer. It is declared after the temporary
    // directory, so it stops before its files are removed.
    BureauSandbox sandbox({QStringLiteral("--answers"), answers.path()});
    // Points this test's database away from the shared sandbox; prepare then loads the new address
    // with the settings.
    sandbox.PointXmlAddress(*m_db);
    prepare(QStringLiteral("222"));
    m_run.Complement.QuadroSocial = true;

    QVERIFY(ConsultViaXml(m_run, m_view));
    // Shows that the answer is kept as it was received: with the entities decoded a tag would be
    // 25 characters, and all of them together only about 3.5 million.
    QVERIFY(m_run.Record.m_stringdedados.size() > 5 * 1024 * 1024);
    // The record holds the name in capitals, cut at 50: 34 characters of name, a blank, 8 of the
    // opening tag and the first 7 of ALERT(1), so the cut falls just before the closing bracket.
    QCOMPARE(m_run.Record.str_cad_nome, (kMaria + QStringLiteral(" <SCRIPT>ALERT(1)</SCRIPT>")).left(50));
    const QString page = PageText();
    QVERIFY(!page.contains(QStringLiteral("<script>")));
    QVERIFY(page.count(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")) >= tags);
    // The closing tag at the very end proves that the page was written whole and not cut somewhere
    // in the 5 MB.
    QVERIFY(page.endsWith(QStringLiteral("</HTML>\r\n")));
}

QTEST_GUILESS_MAIN(TestXmlChannel)
#include "tst_xmlchannel.moc"
