// The XML report rendered from whole answers: the page after its head, line by line, against pages
// written by hand; the record values; the error answer; and the failures that must leave nothing behind.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "harness/TestDb.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/XmlReport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace scpc;

namespace {

constexpr int HeadLines = 27;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Fixture(const QString& folder, const QString& name) {
    const QByteArray bytes = ReadFile(harness::SourceDir() + QStringLiteral("/tests/fixtures/") + folder + u'/' + name);
    if (bytes.isEmpty())
        qFatal("missing fixture %s", qPrintable(name));
    return bytes;
}

QString Answer(const QString& name) {
    return DecodeAnswer(Fixture(QStringLiteral("xml"), name));
}

// The page as the browser gets it: Windows-1252 lines ended by CR LF.
QStringList PageLines(const QString& path) {
    QString text = QStringDecoder("windows-1252").decode(ReadFile(path));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ExpectedLines(const QString& name) {
    QStringList lines = QString::fromUtf8(Fixture(QStringLiteral("pages"), name)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString Description(const QString& code) {
    if (code == u"222")
        return QStringLiteral("Localização e Qualificação Pessoa Física");
    if (code == u"353" || code == u"354" || code == u"395")
        return QStringLiteral("Score Crédito ") + code;
    return QStringLiteral("Empresa <Completo> ") + code;
}

} // namespace

class TestXmlReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void pages_data();
    void pages();
    void recordValues_data();
    void recordValues();
    void errorAnswer_data();
    void errorAnswer();
    void valuesOutsideTheCodePage();
    void repeatedGroups_data();
    void repeatedGroups();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();

private:
    XmlReportInput Input(const QString& answer, const QString& code) const;

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedProgramDirectory> m_programDirSeam;
};

void TestXmlReport::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_programDirSeam = std::make_unique<ScopedProgramDirectory>(m_dir.path() + QStringLiteral("/Sistema/ConsultaSCPC"));
    QVERIFY(QDir().mkpath(ProgramDirectory()));
}

void TestXmlReport::cleanupTestCase() {
    m_programDirSeam.reset();
}

void TestXmlReport::init() {
    QFile::remove(ReportFilePath());
}

XmlReportInput TestXmlReport::Input(const QString& answer, const QString& code) const {
    XmlReportInput input;
    input.AnswerText = answer;
    input.ConsultationCode = code;
    input.Type.str_codigo_scpc = code;
    input.Type.n_tarifa = 3.5;
    input.Type.n_tarifa_score = 1.25;
    input.Mode = QStringLiteral("Consulta");
    input.Complement.DDD = QStringLiteral("11");
    input.Complement.Fone = QStringLiteral("3221-4567/8");
    input.Complement.RG = QStringLiteral("MG-12.345.678");
    input.DocumentDigits = QStringLiteral("52998224725");
    input.IsCpf = true;
    input.CustomerKnown = false;
    input.Context = {QDateTime(QDate(2024, 5, 17), QTime(0, 0)), 0};
    input.TypeDescription = Description;
    return input;
}

void TestXmlReport::pages_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("page");

    QTest::newRow("222 complete") << "answer_222_completo.xml"
                                  << "222"
                                  << "page_222_completo.txt";
    QTest::newRow("222 basic, Latin-1, markup in a value") << "answer_222_basico.xml"
                                                           << "222"
                                                           << "page_222_basico.txt";
    QTest::newRow("353, clean, 90-day consultations") << "answer_353.xml"
                                                      << "353"
                                                      << "page_353.txt";
    // The same answer as "354": linked phones and other spellings, absent here, print their titles.
    QTest::newRow("354, absent groups") << "answer_353.xml"
                                        << "354"
                                        << "page_354.txt";
    QTest::newRow("395, restrictions, repeated groups") << "answer_395.xml"
                                                        << "395"
                                                        << "page_395.txt";
    QTest::newRow("621, every optional block") << "answer_621.xml"
                                               << "621"
                                               << "page_621.txt";
    // The same answer under "624": no caution level, risk, turnover, credit limit, holdings or
    // consultations; FGTS and SUFRAMA lines.
    QTest::newRow("624 boundaries") << "answer_621.xml"
                                    << "624"
                                    << "page_624.txt";
    QTest::newRow("626, outside every list") << "answer_621.xml"
                                             << "626"
                                             << "page_626.txt";
    QTest::newRow("623, basic identification") << "answer_623.xml"
                                               << "623"
                                               << "page_623.txt";
    QTest::newRow("error answer") << "answer_erro.xml"
                                  << "222"
                                  << "page_erro.txt";
}

void TestXmlReport::pages() {
    QFETCH(QString, answer);
    QFETCH(QString, code);
    QFETCH(QString, page);
    ConsultationRecord record;
    const RenderedReport report = RenderXmlReport(Input(Answer(answer), code), record);
    QCOMPARE(report.PagePath, ReportFilePath());
    QCOMPARE(report.ErrorAnswer, page == u"page_erro.txt");
    const QStringList lines = PageLines(ReportFilePath());
    QCOMPARE(lines.value(0), QStringLiteral("<Html>"));
    const QStringList body = lines.mid(HeadLines);
    const QStringList expected = ExpectedLines(page);
    for (qsizetype i = 0; i < std::min(body.size(), expected.size()); ++i)
        QCOMPARE(body.at(i), expected.at(i));
    QCOMPARE(body.size(), expected.size());
}

void TestXmlReport::recordValues_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("scoreOption");
    QTest::addColumn<QStringList>("values"); // column=value, in the record's order of columns below

    // nome, nascimento, mae, endereco, numero, complemento, bairro, cidade, cep, fone1, fone2, fantasia,
    // inscrestadual, cnae, ini_atividades, rg, codscpc, cpf, cnpj, cliente, constamrestricoes, tarifa
    const QStringList complete = {"JOÃO CARLOS DA CONCEIÇÃO",
                                  "14/03/1978",
                                  "MARIA APARECIDA DA CONCEIÇÃO",
                                  "RUA. DOS INCONFIDENTES",
                                  "1520",
                                  "APTO 42 BLOCO B",
                                  "SAVASSI",
                                  "BELO HORIZONTE",
                                  "30140120",
                                  "3132214567",
                                  "31988776655",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "MG-12.345.678"};
    QTest::newRow("222, consultation, unknown customer, score tariff")
        << "answer_222_completo.xml"
        << "222"
        << "Consulta" << false << 2
        << complete + QStringList{"222", "52998224725", "", "I", "8", "4.75"};
    QTest::newRow("222, 'Sem Score' charges the type alone")
        << "answer_222_completo.xml"
        << "222"
        << "Consulta" << true << 0 << complete + QStringList{"222", "52998224725", "", "", "8", "3.5"};
    QTest::newRow("222, cheque mode never marks the customer")
        << "answer_222_completo.xml"
        << "222"
        << "Cheque" << false << -1 << complete + QStringList{"222", "52998224725", "", "", "8", "3.5"};
    QTest::newRow("222, result mode keeps code, tariff and document")
        << "answer_222_completo.xml"
        << "222"
        << "Resultado" << false << 2 << complete + QStringList{"antigo", "antigo", "antigo", "", "8", "9"};
    // Name cut to 50 and upper-cased; a missing mother's name is stored as "_"; no address and no phone
    // in the answer leave "_" (the phones "__": two digits of "_" and the number "_").
    QTest::newRow("222 basic")
        << "answer_222_basico.xml"
        << "222"
        << "Consulta" << true << -1
        << QStringList{"<SCRIPT>ALERT(1)</SCRIPT> JOSÉ ANTÔNIO DE ALBUQUER", "01/01/1990", "_", "_. _", "_", "_", "_",
                       "_", "_", "__", "__", "", "", "", "", "MG-12.345.678", "222", "52998224725", "", "", "8", "3.5"};
    QTest::newRow("395") << "answer_395.xml"
                         << "395"
                         << "Consulta" << true << 1
                         << QStringList{"FERNANDA OLIVEIRA GONÇALVES",
                                        "22/09/1985",
                                        "TEREZINHA DE JESUS OLIVEIRA",
                                        "R. VOLUNTÁRIOS DA PÁTRIA",
                                        "190",
                                        "CASA 2",
                                        "BOTAFOGO",
                                        "RIO DE JANEIRO",
                                        "22270010",
                                        "2125371234",
                                        "21998123456",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "MG-12.345.678",
                                        "395",
                                        "52998224725",
                                        "",
                                        "",
                                        "8",
                                        "4.75"};
    // Company values keep their case; the phone stays the one typed; the document goes to the CNPJ.
    QTest::newRow("621") << "answer_621.xml"
                         << "621"
                         << "Consulta" << true << -1
                         << QStringList{"PADARIA PÃO DE OURO LTDA", "03/11/2005", "", "RUA AUGUSTA 1200", "", "",
                                        "CONSOLAÇÃO", "SÃO PAULO", "01304001", "11 322145678", "", "PÃO DE OURO",
                                        "114567890", "1091102", "03/11/2005", "MG-12.345.678", "621", "",
                                        "52998224725", "", "8", "3.5"};
    QTest::newRow("623, no foundation date") << "answer_623.xml"
                                             << "623"
                                             << "Consulta" << true << -1
                                             << QStringList{"MERCEARIA SÃO JOÃO ME",
                                                            "",
                                                            "",
                                                            "RUA DA AURORA 55",
                                                            "",
                                                            "",
                                                            "BOA VISTA",
                                                            "RECIFE",
                                                            "50050000",
                                                            "11 322145678",
                                                            "",
                                                            "MERCEARIA SÃO JOÃO",
                                                            "32145",
                                                            "4712100",
                                                            "",
                                                            "MG-12.345.678",
                                                            "623",
                                                            "",
                                                            "52998224725",
                                                            "",
                                                            "8",
                                                            "3.5"};
    QTest::newRow("626 takes nothing from the answer")
        << "answer_621.xml"
        << "626"
        << "Consulta" << true << -1
        << QStringList{"", "", "", "", "", "", "", "", "", "11 322145678", "", "", "", "", "", "MG-12.345.678", "626", "",
                       "52998224725", "", "8", "3.5"};
}

void TestXmlReport::recordValues() {
    QFETCH(QString, answer);
    QFETCH(QString, code);
    QFETCH(QString, mode);
    QFETCH(bool, known);
    QFETCH(int, scoreOption);
    QFETCH(QStringList, values);

    XmlReportInput input = Input(Answer(answer), code);
    input.IsCpf = !code.startsWith(u'6');
    input.Mode = mode;
    input.CustomerKnown = known;
    input.Complement.ScoreOption = scoreOption;
    ConsultationRecord r;
    r.str_cad_codscpc = r.str_cad_cpf = r.str_cad_cnpj = QStringLiteral("antigo");
    r.n_cad_tarifa = 9;
    QVERIFY(!RenderXmlReport(input, r).ErrorAnswer);

    const QStringList actual = {r.str_cad_nome,     r.str_cad_nascimento,     r.str_cad_mae,
                                r.str_cad_endereco, r.str_cad_numero,         r.str_cad_complemento,
                                r.str_cad_bairro,   r.str_cad_cidade,         r.str_cad_cep,
                                r.str_cad_fone1,    r.str_cad_fone2,          r.str_cad_fantasia,
                                r.str_cad_inscrestadual, r.str_cad_cnae,      r.str_cad_ini_atividades,
                                r.str_cad_rg,       r.str_cad_codscpc,        r.str_cad_cpf,
                                r.str_cad_cnpj,     r.str_cad_cliente,        r.str_constamrestricoes,
                                QString::number(r.n_cad_tarifa)};
    QCOMPARE(actual, values);
    QCOMPARE(r.m_stringdedados, input.AnswerText);
}

void TestXmlReport::errorAnswer_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("code");
    // Outside result mode the caller stores these at once.
    QTest::newRow("consultation") << "Consulta" << "9" << "354";
    // Result mode only shows the stored answer again.
    QTest::newRow("result mode") << "Resultado" << "" << "antigo";
}

void TestXmlReport::errorAnswer() {
    QFETCH(QString, mode);
    QFETCH(QString, status);
    QFETCH(QString, code);
    XmlReportInput input = Input(Answer(QStringLiteral("answer_erro.xml")), QStringLiteral("354"));
    input.Mode = mode;
    ConsultationRecord record;
    record.str_cad_codscpc = QStringLiteral("antigo");
    const RenderedReport report = RenderXmlReport(input, record);
    QVERIFY(report.ErrorAnswer);
    QCOMPARE(report.PagePath, ReportFilePath());
    QCOMPARE(record.str_constamrestricoes, status);
    QCOMPARE(record.str_cad_codscpc, code);
    QCOMPARE(record.m_stringdedados, input.AnswerText);
    // The error page carries no record values of a report.
    QVERIFY(record.str_cad_rg.isEmpty());
}

void TestXmlReport::valuesOutsideTheCodePage() {
    // A character beyond the 16-bit range (two UTF-16 units) has no place in Windows-1252: the page
    // carries it as a reference to the whole character, next to markup the bureau put in the value.
    QString answer = Answer(QStringLiteral("answer_222_completo.xml"));
    answer.replace(QStringLiteral("<NOME>JOÃO CARLOS DA CONCEIÇÃO</NOME>"),
                   QStringLiteral("<NOME>JOÃO \U0001D11E &lt;i&gt;CARLOS&lt;/i&gt;</NOME>"));
    ConsultationRecord record;
    QVERIFY(!RenderXmlReport(Input(answer, QStringLiteral("222")), record).ErrorAnswer);
    const QByteArray page = ReadFile(ReportFilePath());
    QVERIFY(page.contains("&#119070; &lt;"));
    QVERIFY(!page.contains("<i>") && !page.contains("<I>"));
}

void TestXmlReport::repeatedGroups_data() {
    QTest::addColumn<int>("debts");
    QTest::newRow("500 debts") << 500;
    // A list far longer than any real answer carries: still every repetition gets its own row.
    QTest::newRow("10,000 debts") << 10000;
}

void TestXmlReport::repeatedGroups() {
    // A debt repeated many times in a row: every repetition is a row of its own, and the searches that
    // follow the repetitions still find their groups.
    QFETCH(int, debts);
    QString answer = Answer(QStringLiteral("answer_395.xml"));
    const qsizetype start = answer.indexOf(QStringLiteral("<DEBITOS>"));
    const qsizetype end = answer.indexOf(QStringLiteral("</DEBITOS>"), start) + 10;
    answer.insert(end, answer.mid(start, end - start).repeated(debts - 1));
    ConsultationRecord record;
    QVERIFY(!RenderXmlReport(Input(answer, QStringLiteral("395")), record).ErrorAnswer);
    const QStringList lines = PageLines(ReportFilePath());
    QCOMPARE(lines.filter(QStringLiteral("<font color=navy size=2> - Contrato: CT-99812</font>")).size(), debts);
    QVERIFY(lines.contains(QStringLiteral("<font color=black size=6>2024051700395</font><br>")));
}

void TestXmlReport::failuresLeaveNothing_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty answer") << ""
                                  << "222"
                                  << "Consulta não efetuada ou não houve retorno da consulta !!!";
    QTest::newRow("malformed answer") << "<SPCA-XML><RESPOSTA></SPCA-XML>"
                                      << "222"
                                      << "Erro ao ler a resposta XML (linha 1, coluna";
    QTest::newRow("total that is no number") << Answer("answer_353.xml").replace("<TOTAL>012</TOTAL>", "<TOTAL>abc</TOTAL>")
                                             << "353"
                                             << "'abc' não é um valor inteiro válido";
    // A score answer without the 90-day summary under a code that reads it: its total is "_".
    QTest::newRow("total missing") << Answer("answer_395.xml") << "354"
                                   << "'_' não é um valor inteiro válido";
    QTest::newRow("amount that is no number")
        << Answer("answer_395.xml").replace("<SCORE>1,250.00</SCORE>", "<SCORE>1250.5</SCORE>") << "395"
        << "'1250.5' não é um valor de ponto flutuante válido";
}

void TestXmlReport::failuresLeaveNothing() {
    QFETCH(QString, answer);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFile previous(ReportFilePath());
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous page");
    previous.close();

    ConsultationRecord record;
    record.str_cad_nome = QStringLiteral("antes");
    try {
        RenderXmlReport(Input(answer, code), record);
        QFAIL("the answer was rendered");
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    QCOMPARE(ReadFile(ReportFilePath()), QByteArray("previous page"));
    QCOMPARE(record.str_cad_nome, QStringLiteral("antes"));
    QVERIFY(record.m_stringdedados.isEmpty());
}

QTEST_GUILESS_MAIN(TestXmlReport)
#include "tst_xmlreport.moc"
