/*
 * Runs whole consultations without a window and compares what the sandbox bureau receives with
 * what was typed into the complement window. Each data row gives a document, a consultation code,
 * an optional SQL change, the typed values and the expected text. The test runs the SQL, then
 * consult starts the run, lets Type fill the window's data during the click and returns the body
 * of the one request logged. XML bodies are compared whole, socket lines field by field and by
 * total length. Database, run and view are renewed for each row, while the sandbox and its log
 * serve the whole class.
 */
#include "AlertRecorder.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/HeadlessRun.h"
#include "harness/HeadlessView.h"
#include "harness/TestDb.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"
#include "workflow/Pipeline.h"
#include "workflow/ReportDisplay.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// Documents that are not in the store's customer file: the lookup fills nothing, so what reaches the
// bureau is exactly what the operator left in the complement window.
const QString kCpf = QStringLiteral("390.533.447-05");
const QString kCnpj = QStringLiteral("60.316.400/0001-32");

// One field of the socket line: where it starts (1-based) and what must stand there.
struct LineField {
    int position;
    QString text;
};
using LineFields = QList<LineField>;

QString Blanks(int count) {
    return QString(count, u' ');
}
QString Zeros(int count) {
    return QString(count, u'0');
}

// The head and tail of every SPCA-XML request of the test store (member 123456, its XML password).
QString XmlHead(const QString& code) {
    // The runs of spaces between elements are part of the expected text, because the body is
    // compared character by character. Reformatting this literal breaks every XML row.
    return QStringLiteral("<SPCA-XML>  <VERSAO>20090415</VERSAO>    <SOLICITACAO>      <S-CODIGO>123456</S-CODIGO>"
                          "      <S-SENHA>XmlSenha#1391</S-SENHA>      <S-CONSULTA>") +
           code + QStringLiteral("</S-CONSULTA>");
}
const QString kXmlTail = QStringLiteral("   </SOLICITACAO></SPCA-XML>");

// The product block of the general form, the ten switches given as "S"/"N" letters in the window's order.
QString ProductBlock(const QString& s) {
    // The letters are read by index up to s[9], so a shorter string must not get past this point.
    // Q_ASSERT checks it in debug builds only.
    Q_ASSERT(s.size() == 10);
    const auto def = [](const char* name, QChar value) {
        // Both places of %1 take the name, so def("CHEQUE", u'S') gives
        // <S-DEF-CHEQUE>S</S-DEF-CHEQUE> after nine spaces.
        return QStringLiteral("         <S-DEF-%1>%2</S-DEF-%1>").arg(QLatin1String(name), value);
    };
    // The order of the calls is the order expected in the request. "SNNNNSSNNN" has S at indexes
    // 0, 5 and 6, which turns on QUADRO-SOCIAL, FAT-PRESUMIDO and LIMITE-CREDITO. The last six
    // elements have no switch in the window and are expected as N in each row.
    return QStringLiteral("      <S-DEFINE-PRODUTO>") + def("QUADRO-SOCIAL", s[0]) + def("QUADRO-COMRESTRICAO", s[1]) +
           def("PARTICIPACOES", s[2]) + def("PART-COMRESTRICAO", s[3]) + def("DECISAO", s[4]) +
           def("FAT-PRESUMIDO", s[5]) + def("LIMITE-CREDITO", s[6]) + def("ANVISA", s[7]) +
           def("EMPR-MESMO-ENDERECO", s[8]) + def("CHEQUE", s[9]) + def("SCORE-EMPRESARIAL", u'N') +
           def("CADASTRO-BASICO", u'N') + def("CADASTRO-COMPLETO", u'N') + def("RESTRITIVO-BASICO", u'N') +
           def("RESTRITIVO-COMPLETO", u'N') + def("COMPORTAMENTO", u'N') + QStringLiteral("      </S-DEFINE-PRODUTO>");
}

// What the operator left in the window's fields, by the name of the value they end up in.
bool Type(const QVariantMap& typed, ComplementData& data) {
    // Pointers to members let a data row name a field by text. A new text field of the window
    // needs an entry here before a row can type into it.
    static const QMap<QString, QString ComplementData::*> texts{
        {"Banco", &ComplementData::Banco},
        {"Agencia", &ComplementData::Agencia},
        {"Conta", &ComplementData::Conta},
        {"C2", &ComplementData::C2},
        {"Cheque", &ComplementData::Cheque},
        {"C3", &ComplementData::C3},
        {"Quantidade", &ComplementData::Quantidade},
        {"DataCheque", &ComplementData::DataCheque},
        {"Valor", &ComplementData::Valor},
        {"CEP", &ComplementData::CEP},
        {"DDD", &ComplementData::DDD},
        {"Fone", &ComplementData::Fone},
        {"Email", &ComplementData::Email},
        {"Nascimento", &ComplementData::Nascimento},
        {"Razao", &ComplementData::Razao},
    };
    // The switches need a map of their own because a pointer to a bool member has another type
    // than one to a QString member. The order of the entries means nothing here; the order in the
    // request is checked by ProductBlock.
    static const QMap<QString, bool ComplementData::*> switches{
        {"QuadroSocial", &ComplementData::QuadroSocial},
        {"QuadroSocialRestr", &ComplementData::QuadroSocialRestr},
        {"Participacao", &ComplementData::Participacao},
        {"ParticipacaoRestr", &ComplementData::ParticipacaoRestr},
        {"Decisao", &ComplementData::Decisao},
        {"Faturamento", &ComplementData::Faturamento},
        {"LinhaCredito", &ComplementData::LinhaCredito},
        {"Anvisa", &ComplementData::Anvisa},
        {"MesmoEndereco", &ComplementData::MesmoEndereco},
        {"FolhaCheque", &ComplementData::FolhaCheque},
    };
    // Fields the row does not name keep the value they had when the window opened. The map is
    // walked in key order and an unknown name stops it at once, so fields with earlier names are
    // already written by then; consult turns the false into a failed test.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        // The lookup comes before the dereference because value() gives a null member pointer for
        // a key that is not in the map.
        if (texts.contains(it.key()))
            data.*texts.value(it.key()) = it.value().toString();
        else if (switches.contains(it.key()))
            data.*switches.value(it.key()) = it.value().toBool();
        else if (it.key() == QLatin1String("ScoreOption"))
            data.ScoreOption = it.value().toInt();
        else
            return false;
    }
    return true;
}

} // namespace

// QTest stores column values through Qt's metatype system, which needs this type known before
// addColumn and QFETCH use it. The macro specialises a Qt template, so it stands at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(LineFields)

class TestComplementFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void xmlRequestCarriesTheWindowValues_data();
    void xmlRequestCarriesTheWindowValues();
    void socketLineCarriesTheWindowValues_data();
    void socketLineCarriesTheWindowValues();

private:
    // A run started as the host starts the module, with the document typed and the type chosen; the
    // document's length tells its kind.
    void start(const QString& document, const QString& code);
    // The one request the bureau received for a consultation whose window the operator filled with typed.
    QByteArray consult(const QString& document, const QString& code, const QVariantMap& typed, const QString& channel);

    // Started once for the class and shared by all rows, so its request log keeps growing from row
    // to row. That is why consult counts the entries before it acts.
    std::unique_ptr<BureauSandbox> m_sandbox;
    std::unique_ptr<TestDb> m_db;
    // Must stay above m_programDirSeam, which is initialised from this directory's path. Members
    // are destroyed in reverse order, so the directory also outlives the seam that points to it.
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
    ScopedReportPause m_noPause{0};
    // Run and view are members so that start and consult work on the same pair. Nothing clears
    // them between rows except init.
    ConsultationRun m_run;
    HeadlessView m_view;
};

void TestComplementFlow::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
}

// QTest calls this before each data row, not just before each test function. A row's catalogue
// change therefore ends with its database.
void TestComplementFlow::init() {
    // The old database is let go before the next one is built. With the assignment alone, the new
    // one would be constructed while the old one still existed.
    m_db.reset();
    m_db = std::make_unique<TestDb>();
    // The new database knows nothing of the running sandbox, so both channel addresses are written
    // again for each row, before a run can read them.
    m_sandbox->PointXmlAddress(*m_db);
    m_sandbox->PointSocket(*m_db);
    m_run = ConsultationRun{};
    m_view = HeadlessView{};
}

void TestComplementFlow::start(const QString& document, const QString& code) {
    // An empty text means the run started; anything else is the reason it did not and becomes the
    // failure message.
    const QString failure = StartHeadlessRun(m_run, m_view, HostArguments(m_db->alias()), document, code);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Failures are recorded in QTest rather than returned, so an empty or doubtful body may come back.
// The caller must look at currentTestFailed before it compares anything.
QByteArray TestComplementFlow::consult(const QString& document, const QString& code, const QVariantMap& typed,
                                       const QString& channel) {
    // Requests of earlier rows are still in the log; only entries from this index on belong to
    // this consultation.
    const qsizetype before = m_sandbox->Requests().size();
    start(document, code);
    // QVERIFY2 inside start leaves only start itself. Without this check the click would go ahead
    // on a run that never started.
    if (QTest::currentTestFailed())
        return {};
    // The recorder and the scripted window must exist before the click, since alerts and the
    // complement window come up while it is being handled.
    AlertRecorder alerts;
    // Starts as true, so a window that never opened is not reported as a wrong field name; the
    // count of complement requests catches that case.
    bool known = true;
    ScriptedComplement complement(true, [&](ComplementData& data) { known = Type(typed, data); });

    // Nothing waits after this call: the request must be in the sandbox's log by the time it
    // returns.
    ConsultarClicked(m_run, m_view);

    // Only the first cause that applies is reported, and a misspelt field name comes first because
    // it is a mistake in the row and makes the later results meaningless. Execution goes on after
    // qFail, so the request check below may add a second message.
    if (!known)
        QTest::qFail("a typed field has no value of that name", __FILE__, __LINE__);
    else if (!alerts.isEmpty())
        QTest::qFail(qPrintable(alerts.last().message), __FILE__, __LINE__);
    else if (complement.requests().size() != 1)
        QTest::qFail("the complement window was not opened once", __FILE__, __LINE__);
    const QList<LoggedRequest> requests = m_sandbox->Requests().mid(before);
    // The size is tested first, so first() is never called on an empty list. The channel is
    // compared too, because a request sent the other way would otherwise show up only as a
    // confusing text difference.
    if (requests.size() != 1 || requests.first().channel != channel) {
        QTest::qFail(qPrintable(QStringLiteral("expected one %1 request, got %2").arg(channel).arg(requests.size())),
                     __FILE__, __LINE__);
        return {};
    }
    return requests.first().body;
}

// Code 101 also appears in the socket rows; here its row first switches str_viaxml to 'S', which
// sends the same consultation over HTTP. Rows that type no Quantidade expect a cheque quantity of
// 1.
void TestComplementFlow::xmlRequestCarriesTheWindowValues_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("arrange"); // a change to this database copy's catalogue, or nothing
    QTest::addColumn<QVariantMap>("typed");
    // Order, spacing and absence all count, because this text is joined between XmlHead and the
    // tail and compared whole. An element that is sent but not listed here fails the row.
    QTest::addColumn<QString>("fields"); // everything between the consultation code and the closing tags

    // The amount, the cheque date and the score option are the socket line's; the XML form has no place
    // for them and must not invent one.
    QTest::newRow("cheque") << kCpf << "101"
                            << "update tbl_tarifa_consulta_scpc set str_viaxml = 'S' where str_codigo_scpc = '101'"
                            << QVariantMap{{"Banco", "341"},    {"Agencia", "0123"},          {"Conta", "0000045679"},
                                           {"C2", "9"},         {"Cheque", "004521"},         {"C3", "7"},
                                           {"Quantidade", "2"}, {"DataCheque", "20/05/2024"}, {"Valor", "150,00"},
                                           {"ScoreOption", 1}}
                            << "      <S-CPF>390.533.447-05</S-CPF>"
                               "      <S-BANCO>341</S-BANCO>"
                               "      <S-AGENCIA>0123</S-AGENCIA>"
                               "      <S-CONTA-CORRENTE>0000045679</S-CONTA-CORRENTE>"
                               "      <S-CONTA-DIGITO>9</S-CONTA-DIGITO>"
                               "      <S-CHEQUE>004521</S-CHEQUE>"
                               "      <S-CHEQUE-ORIGEM>D</S-CHEQUE-ORIGEM>"
                               "      <S-CHEQUE-DIGITO>7</S-CHEQUE-DIGITO>"
                               "      <S-CHEQUE-QTDE>2</S-CHEQUE-QTDE>" +
                                   ProductBlock("NNNNNNNNNN");
    // The date loses its slashes, 05/01/1980 becoming 05011980, while the telephone keeps its
    // hyphen, unlike in the socket line. The postcode is typed but expected nowhere, so the row
    // also fails if it turns up in the request.
    QTest::newRow("birth date and phone") << kCpf << "353"
                                          << ""
                                          << QVariantMap{{"CEP", "13.015-002"},
                                                         {"DDD", "19"},
                                                         {"Fone", "3231-0000"},
                                                         {"Nascimento", "05/01/1980"},
                                                         {"ScoreOption", 2}}
                                          << "      <S-NASCIMENTO>05011980</S-NASCIMENTO>"
                                             "      <S-CPF>390.533.447-05</S-CPF>"
                                             "      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>"
                                             "      <S-DDD-1>19</S-DDD-1>"
                                             "      <S-TELEFONE-1>3231-0000</S-TELEFONE-1>" +
                                                 ProductBlock("NNNNNNNNNN");
    // The name keeps its accent in XML, where the socket line would carry a plain letter. Only the
    // first, sixth and seventh letters of the product block are S, matching the three switches set
    // to true.
    QTest::newRow("company name and its options") << kCnpj << "621"
                                                  << ""
                                                  << QVariantMap{{"Razao", "Padaria Pão Dourado Ltda"},
                                                                 {"QuadroSocial", true},
                                                                 {"Decisao", false},
                                                                 {"Faturamento", true},
                                                                 {"LinhaCredito", true}}
                                                  << "      <S-NOME>Padaria Pão Dourado Ltda</S-NOME>"
                                                     "      <S-CNPJ>60.316.400/0001-32</S-CNPJ>"
                                                     "      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>" +
                                                         ProductBlock("SNNNNSSNNN");
    // Alternating switches: a swap of two neighbours shows.
    QTest::newRow("every company option") << kCnpj << "625"
                                          << "" << QVariantMap{{"QuadroSocial", true},   {"QuadroSocialRestr", false},
                                                               {"Participacao", true},   {"ParticipacaoRestr", true},
                                                               {"Decisao", false},       {"Faturamento", true},
                                                               {"LinhaCredito", false},  {"Anvisa", true},
                                                               {"MesmoEndereco", false}, {"FolhaCheque", true}}
                                          << "      <S-CNPJ>60.316.400/0001-32</S-CNPJ>"
                                             "      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>" +
                                                 ProductBlock("SNSSNSNSNS");
    // The short form reads the first, second, sixth and seventh switches; a CNPJ still goes in <S-CPF>.
    QTest::newRow("short form") << kCnpj << "222"
                                << ""
                                << QVariantMap{{"QuadroSocial", false},
                                               {"QuadroSocialRestr", true},
                                               {"Faturamento", true},
                                               {"LinhaCredito", false}}
                                << "      <S-SOLICITANTE/>"
                                   "      <S-CPF>60.316.400/0001-32</S-CPF>"
                                   "      <S-CADASTRO-BASICO>N</S-CADASTRO-BASICO>"
                                   "      <S-CADASTRO-COMPLETO>S</S-CADASTRO-COMPLETO>"
                                   "      <S-LOCALIZACAO>S</S-LOCALIZACAO>"
                                   "      <S-QUALIFICACAO>N</S-QUALIFICACAO>"
                                   "      <S-NUMERO-RESPOSTA>0</S-NUMERO-RESPOSTA>";
}

void TestComplementFlow::xmlRequestCarriesTheWindowValues() {
    QFETCH(QString, document);
    QFETCH(QString, code);
    QFETCH(QString, arrange);
    QFETCH(QVariantMap, typed);
    QFETCH(QString, fields);
    // The change has to be in the database before consult starts the run, because the consultation
    // types are read at start-up.
    if (!arrange.isEmpty())
        m_db->exec(arrange);

    // The last argument is the channel name the sandbox logs for XML requests. A type that goes
    // out by socket fails inside consult, before any text is compared.
    const QByteArray body = consult(document, code, typed, QStringLiteral("http"));
    if (QTest::currentTestFailed())
        return;

    // Read as UTF-8: an accented name sent in another encoding does not compare equal. Both texts are
    // printed whole on a difference; the usual comparison cuts them before the fields.
    const QString sent = QString::fromUtf8(body);
    const QString wanted = XmlHead(code) + fields + kXmlTail;
    QVERIFY2(sent == wanted, qPrintable(QStringLiteral("sent:\n%1\nexpected:\n%2").arg(sent, wanted)));
}

// Each field starts where the one before it ends: the bank at 174 is 3 wide, so the branch is at
// 177, and its 5 characters lead to the account at 182. Numbers are filled with zeros on the left
// and texts with blanks on the right. "0123" becomes "00123", and the amount 1.234,56 becomes its
// 11 digits in cents, 00000123456.
void TestComplementFlow::socketLineCarriesTheWindowValues_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("arrange");
    // ScoreOption ends up as the two characters at position 208: option 1 gives "07" and option 3
    // gives "19" in these rows.
    QTest::addColumn<QVariantMap>("typed");
    // Neighbouring fields that must be empty are sometimes checked as one. Zeros(33) at 174 covers
    // the cheque fields of 3, 5, 15, 1, 8 and 1 characters and ends just before the quantity at
    // 207.
    QTest::addColumn<LineFields>("expected");
    // The last field starts at 292 and is 9 wide, so the line ends at 292 + 9 - 1 = 300.
    QTest::addColumn<int>("length");

    // The window pads the cheque fields as they are left; the amount is typed through its mask, which
    // groups thousands.
    QTest::newRow("cheque, amount, date, score")
        << kCpf << "101"
        << "" << QVariantMap{{"Banco", "341"},    {"Agencia", "0123"},          {"Conta", "0000045679"},
                             {"C2", "9"},         {"Cheque", "004521"},         {"C3", "7"},
                             {"Quantidade", "2"}, {"DataCheque", "20/05/2024"}, {"Valor", "1.234,56"},
                             {"ScoreOption", 1}}
        << LineFields{{40, "101     "},  {48, "CPF39053344705      "},
                      {108, Blanks(50)}, {158, "00000000"},
                      {166, "20052024"}, {174, "341"},
                      {177, "00123"},    {182, "000000000045679"},
                      {197, "9"},        {198, "00004521"},
                      {206, "7"},        {207, "2"},
                      {208, "07"},       {210, "00000123456"},
                      {221, Blanks(50)}, {271, Zeros(4 + 9 + 8)},
                      {292, Blanks(9)}}
        << 300;
    // The line is ASCII: a letter with an accent goes as its plain letter. Telephone and postcode go as their digits, each in its field,
    // whatever punctuation the window's masks put in.
    QTest::newRow("name, birth date, contacts, score")
        << kCpf << "205"
        << "update tbl_tarifa_consulta_scpc set str_exibir_data_nascimento = 'S', str_exibir_score_2_18meses = 'S' "
           "where str_codigo_scpc = '205'"
        << QVariantMap{{"Razao", "João Pereira Simões"},
                       {"Nascimento", "05/01/1980"},
                       {"CEP", "13.015-002"},
                       {"DDD", "19"},
                       {"Fone", "3231-0000"},
                       {"Email", "joao.simoes@exemplo.com.br"},
                       {"ScoreOption", 3}}
        << LineFields{{40, "205     "},
                      {48, "CPF39053344705      "},
                      {108, "Joao Pereira Simoes" + Blanks(31)},
                      {158, "05011980"},
                      {166, "00000000"},
                      {174, Zeros(33)},
                      {207, "1"},
                      {208, "19"},
                      {210, Zeros(11)},
                      {221, "joao.simoes@exemplo.com.br" + Blanks(24)},
                      {271, "0019"},
                      {275, "032310000"},
                      {284, "13015002"},
                      {292, Blanks(9)}}
        << 300;
    // No score option offered: the store's default code (the first two characters of "01X").
    QTest::newRow("company without score")
        << kCnpj << "310"
        << ""
        << QVariantMap{{"Razao", "Calçados Avenida Ltda"}, {"CEP", "13023000"}, {"DDD", "19"}, {"Fone", "987654321"}}
        << LineFields{{40, "310     "},
                      {48, "CNPJ60316400000132  "},
                      {108, "Calcados Avenida Ltda" + Blanks(29)},
                      {158, Zeros(8 + 8 + 33)},
                      {207, "1"},
                      {208, "01"},
                      {210, Zeros(11)},
                      {221, Blanks(50)},
                      {271, "0019"},
                      {275, "987654321"},
                      {284, "13023000"},
                      {292, Blanks(9)}}
        << 300;
}

void TestComplementFlow::socketLineCarriesTheWindowValues() {
    QFETCH(QString, document);
    QFETCH(QString, code);
    QFETCH(QString, arrange);
    QFETCH(QVariantMap, typed);
    QFETCH(LineFields, expected);
    QFETCH(int, length);
    // Rows with a change switch on catalogue columns such as the birth date or the score. It must
    // run before consult, for the types are read when the run starts.
    if (!arrange.isEmpty())
        m_db->exec(arrange);

    const QByteArray body = consult(document, code, typed, QStringLiteral("tcp"));
    if (QTest::currentTestFailed())
        return;

    // Latin-1 turns each byte into exactly one character, so the positions in the rows are byte
    // positions. Decoding as UTF-8 could merge bytes and shift every later field.
    const QString line = QString::fromLatin1(body);
    // The rows list fields from position 40 on, so the fixed start of the line is checked here for
    // all of them.
    QVERIFY2(line.startsWith(QStringLiteral("CSR10C04")), qPrintable(line));
    // Positions count from 1 and mid() from 0: the document at 48 is read from index 47, over as
    // many characters as the expected text has. In the message the last three texts go into one
    // arg call, so a percent sign in the line is not taken for a placeholder.
    for (const LineField& field : expected)
        QVERIFY2(line.mid(field.position - 1, field.text.size()) == field.text,
                 qPrintable(QStringLiteral("at %1: \"%2\" instead of \"%3\"\n%4")
                                .arg(field.position)
                                .arg(line.mid(field.position - 1, field.text.size()), field.text, line)));
    // The length is checked apart from the fields, since characters after the last listed field
    // would otherwise go unnoticed.
    QCOMPARE(line.size(), length);
}

// Runs on a QCoreApplication, without a display. Code reached from these tests must not create
// widgets, which is why the view and the dialogs are scripted.
QTEST_GUILESS_MAIN(TestComplementFlow)
#include "tst_complementflow.moc"
