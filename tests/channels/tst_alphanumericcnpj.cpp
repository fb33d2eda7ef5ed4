// Company documents, numeric and alphanumeric, through whole consultations without a window: the field's
// text goes in, the customer file, both bureau channels (the sandbox on loopback), the audit log and its
// repeat block, the host's row and result mode all carry the same 14 characters.
#include "AlertRecorder.h"
#include "CnpjCases.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "report/ReportPageFile.h"
#include "workflow/ConsultationRun.h"
#include "workflow/Pipeline.h"
#include "workflow/ReportDisplay.h"
#include "workflow/Startup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// The Receita Federal's published example; the sandbox gets answers of its own for it below.
const QString kExample = QStringLiteral("12ABC34501DE35");
const QString kExampleShown = QStringLiteral("12.ABC.345/01DE-35");

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class TestAlphanumericCnpj : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void wholeConsultation_data();
    void wholeConsultation();
    void storedConsultationShowsTheCharacters_data();
    void storedConsultationShowsTheCharacters();
    void launchDocumentIsShownInCapitals();

private:
    QString scalar(const QString& sql) const { return m_db->scalar(sql).toString(); }

    QTemporaryDir m_answers;
    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
};

void TestAlphanumericCnpj::initTestCase() {
    // The sandbox's own answers, plus one company answer per channel for the example document, so that
    // what comes back shows the sandbox chose it by its letters and digits.
    const QDir source(SourceDir() + QStringLiteral("/tools/bureau-sandbox/answers"));
    for (const QString& sub : {QStringLiteral("xml"), QStringLiteral("socket")}) {
        QVERIFY(QDir(m_answers.path()).mkpath(sub));
        for (const QString& name : QDir(source.filePath(sub)).entryList(QDir::Files))
            QVERIFY(QFile::copy(source.filePath(sub + u'/' + name), m_answers.filePath(sub + u'/' + name)));
    }
    QString xml = ReadText(source.filePath(QStringLiteral("xml/621.xml")));
    QVERIFY(xml.contains(QStringLiteral("<DEF-CNPJ>")));
    xml.replace(QRegularExpression(QStringLiteral("<DEF-CNPJ>[^<]*</DEF-CNPJ>")),
                QStringLiteral("<DEF-CNPJ>") + kExample + QStringLiteral("</DEF-CNPJ>"));
    QVERIFY(WriteText(m_answers.filePath(QStringLiteral("xml/621-") + kExample + QStringLiteral(".xml")), xml));
    QString text = ReadText(source.filePath(QStringLiteral("socket/310.txt")));
    text.replace(QStringLiteral("RESULTADO : 000 NADA CONSTA PARA O CNPJ CONSULTADO"),
                 QStringLiteral("RESULTADO : 000 NADA CONSTA PARA O CNPJ ") + kExampleShown);
    QVERIFY(text.contains(kExampleShown));
    QVERIFY(WriteText(m_answers.filePath(QStringLiteral("socket/310-") + kExample + QStringLiteral(".txt")), text));

    m_sandbox = std::make_unique<BureauSandbox>(QStringList{QStringLiteral("--answers"), m_answers.path()});
}

void TestAlphanumericCnpj::init() {
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
    QFile::remove(ReportFilePath());
}

void TestAlphanumericCnpj::wholeConsultation_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("via");
    // Each valid document of the table once (several rows only differ in how it was typed).
    QSet<QString> seen;
    for (const CnpjCase& c : CnpjCases()) {
        if (c.bare.isEmpty() || seen.contains(c.bare))
            continue;
        seen.insert(c.bare);
        QTest::addRow("xml, %s", c.tag) << c.shown << c.bare << "621" << "Via:XML|";
        QTest::addRow("socket, %s", c.tag) << c.shown << c.bare << "310" << "Via:Sock|";
    }
}

void TestAlphanumericCnpj::wholeConsultation() {
    QFETCH(QString, shown);
    QFETCH(QString, bare);
    QFETCH(QString, code);
    QFETCH(QString, via);
    // A store customer with this document, unless the test store already has one.
    if (scalar(QStringLiteral("select count(*) from tbl_clientejuridico where str_cnpj = '%1'").arg(bare)) == "0") {
        m_db->exec(QStringLiteral("insert into tbl_cliente (str_codigocliente, str_cliente, "
                                  "str_preferencia_fisico_juridico) values ('009901', 'Nova Empresa %1', 'J')")
                       .arg(bare));
        m_db->exec(QStringLiteral("insert into tbl_clientejuridico (str_cnpj, str_codigocliente, str_razaosocial, "
                                  "str_cep, str_fone1) values ('%1', '009901', 'Nova Empresa %1', '01310100', "
                                  "'1133334444')")
                       .arg(bare));
    }
    const QString razao =
        scalar(QStringLiteral("select str_razaosocial from tbl_clientejuridico where str_cnpj = '%1'").arg(bare));
    const qsizetype before = m_sandbox->Requests().size();

    ConsultationRun run;
    HeadlessView view;
    const QString failure = StartHeadlessRun(run, view, HostArguments(m_db->alias()), shown, code);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    AlertRecorder alerts;
    ScriptedComplement complement(true);
    ConsultarClicked(run, view);

    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(view.m_page, WorkflowPage::Decision);
    QCOMPARE(run.DocumentDigits, bare);
    // The customer file was searched with the same characters.
    QVERIFY(run.CustomerKnown);
    QCOMPARE(run.Complement.Razao, razao);

    // What the bureau received, and which of its answers it chose for it.
    const QList<LoggedRequest> requests = m_sandbox->Requests();
    QCOMPARE(requests.size(), before + 1);
    const LoggedRequest& request = requests.last();
    const QString extension = code == "621" ? QStringLiteral(".xml") : QStringLiteral(".txt");
    const QString ownAnswer = code + u'-' + bare + extension;
    const bool hasOwnAnswer =
        QFile::exists(m_answers.filePath((code == "621" ? QStringLiteral("xml/") : QStringLiteral("socket/")) + ownAnswer));
    QCOMPARE(request.answer, hasOwnAnswer ? ownAnswer : code + extension);
    if (code == "621")
        QVERIFY2(request.body.contains(("<S-CNPJ>" + shown + "</S-CNPJ>").toUtf8()), request.body.constData());
    else
        QCOMPARE(QString::fromLatin1(request.body.mid(47, 20)), (QStringLiteral("CNPJ") + bare).leftJustified(20));
    if (bare == kExample) {
        QFile page(ReportFilePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains(kExampleShown.toLatin1()));
    }

    // The audit entries carry the field's text: the reservation before the request left, then the outcome.
    const QString prefix = QStringLiteral("CPF/CNPJ:") + shown + QStringLiteral("|Consulta:") + view.ChosenQueryTypeText() + u'|';
    QCOMPARE(scalar(QStringLiteral("select count(*) from tbl_log_auditoria")), QStringLiteral("2"));
    QCOMPARE(scalar(QStringLiteral("select dados from tbl_log_auditoria order by id_log rows 1 to 1")),
             prefix + QStringLiteral("Resultado:Enviada|") + via);
    QCOMPARE(scalar(QStringLiteral("select dados from tbl_log_auditoria order by id_log rows 2 to 2")),
             prefix + QStringLiteral("Resultado:Consultado|") + via);

    // The host's row gets the 14 characters.
    ScriptedConfirmation confirmation({true});
    QVERIFY(RecordDecision(run, view, QStringLiteral("Liberado"), QStringLiteral("L")));
    QCOMPARE(scalar(QStringLiteral("select str_cad_cnpj || '|' || coalesce(str_cad_cpf, '') "
                                   "from tbl_retornoconsultasserasa where n_id_consulta = 1")),
             bare + u'|');
    QCOMPARE(run.CustomerCode,
             scalar(QStringLiteral("select str_codigocliente from tbl_clientejuridico where str_cnpj = '%1'").arg(bare)));

    // The same document and type again within the hour: refused, nothing sent.
    ConsultationRun again;
    HeadlessView againView;
    QVERIFY(StartHeadlessRun(again, againView, HostArguments(m_db->alias()), shown, code).isEmpty());
    ConsultarClicked(again, againView);
    QCOMPARE(alerts.count(), 1);
    QVERIFY2(alerts.last().message.contains(QStringLiteral("\"CPF/CNPJ:") + shown + u'"'), qPrintable(alerts.last().message));
    QCOMPARE(againView.m_page, WorkflowPage::Input);
    QCOMPARE(m_sandbox->Requests().size(), before + 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from tbl_log_auditoria where dados = '%1'")
                        .arg(prefix + QStringLiteral("Resultado:Bloqueio por execução em sequencia|"))),
             QStringLiteral("1"));
}

void TestAlphanumericCnpj::storedConsultationShowsTheCharacters_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("shown");
    for (const CnpjCase& c : CnpjCases()) {
        if (c.bare.isEmpty() || c.typed != c.bare)
            continue;
        QTest::addRow("xml, %s", c.tag) << "3" << "000201" << c.bare << c.shown;
        QTest::addRow("socket, %s", c.tag) << "4" << "000202" << c.bare << c.shown;
    }
}

// Result mode shows the customer's stored document, letters included, in the CNPJ field.
void TestAlphanumericCnpj::storedConsultationShowsTheCharacters() {
    QFETCH(QString, number);
    QFETCH(QString, customer);
    QFETCH(QString, bare);
    QFETCH(QString, shown);
    // The document may be the other stored customer's: that one gives it up.
    m_db->exec(QStringLiteral("update tbl_clientejuridico set str_cnpj = 'X' || str_codigocliente "
                              "where str_cnpj = '%1' and str_codigocliente <> '%2'")
                   .arg(bare, customer));
    m_db->exec(QStringLiteral("update tbl_clientejuridico set str_cnpj = '%1' where str_codigocliente = '%2'")
                   .arg(bare, customer));
    ConsultationRun run;
    HeadlessView view;
    StartRun(run, view, {QStringLiteral("1"), QStringLiteral("5"), m_db->alias(), QString(),
                         QStringLiteral("Resultado"), QStringLiteral("1"), number});
    QCOMPARE(view.DocumentText(), shown);
    QCOMPARE(run.DocumentText, shown);
    QVERIFY(!view.DocumentIsCpf());
    QCOMPARE(run.Launch().PersonKind, QStringLiteral("J"));
    QCOMPARE(view.m_reports, QStringList{ReportFilePath()});
}

// The host may hand the document over in lower case; the field shows it as the operator would type it.
void TestAlphanumericCnpj::launchDocumentIsShownInCapitals() {
    ConsultationRun run;
    HeadlessView view;
    QStringList arguments = HostArguments(m_db->alias());
    arguments[3] = QStringLiteral("12abc34501de35");
    StartRun(run, view, arguments);
    QVERIFY(!view.DocumentIsCpf());
    QCOMPARE(view.DocumentText(), kExampleShown);
    QCOMPARE(run.Launch().PersonKind, QStringLiteral("J"));
}

QTEST_MAIN(TestAlphanumericCnpj)
#include "tst_alphanumericcnpj.moc"
