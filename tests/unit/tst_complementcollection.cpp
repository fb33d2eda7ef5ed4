// Which complementary data a type asks for, the host's cheque hand-over, and the collection step driven
// through a scripted complement window.
#include "controller/ScpcError.h"
#include "workflow/ComplementCollection.h"
#include "workflow/ConsultationRun.h"
#include "ScriptedDialogs.h"

#include <QTest>

#include <functional>
#include <map>

using namespace scpc;

namespace {

using Flag = bool QueryType::*;

// Short names let the data rows carry flags as plain strings, which a QTest column can hold and
// print, while the map leads back to the member of QueryType. Iteration runs in alphabetical order
// of the names, not in the order written here; the "everything" row depends on visiting each
// entry.
const std::map<QString, Flag>& flagsByName() {
    static const std::map<QString, Flag> flags{
        {"DADOS_CHEQUE", &QueryType::STR_EXIBIR_DADOS_CHEQUE},
        {"VALOR", &QueryType::STR_EXIBIR_VALOR},
        {"CEP", &QueryType::STR_EXIBIR_CEP},
        {"FONE", &QueryType::STR_EXIBIR_FONE},
        {"EMAIL", &QueryType::STR_EXIBIR_EMAIL},
        {"DATA_NASCIMENTO", &QueryType::STR_EXIBIR_DATA_NASCIMENTO},
        {"RG", &QueryType::STR_EXIBIR_RG},
        {"RAZAO_SOCIAL", &QueryType::STR_EXIBIR_RAZAO_SOCIAL},
        {"NOMECLIENTE", &QueryType::STR_EXIBIR_NOMECLIENTE},
        {"SCORE_0", &QueryType::STR_EXIBIR_SCORE_0_SEMSCORE},
        {"SCORE_6", &QueryType::STR_EXIBIR_SCORE_1_6MESES},
        {"SCORE_12", &QueryType::STR_EXIBIR_SCORE_1_12MESESCH},
        {"SCORE_18", &QueryType::STR_EXIBIR_SCORE_2_18MESES},
        {"QUADROSOCIAL", &QueryType::STR_EXIBIR_QUADROSOCIAL},
        {"QUADROSOCIALRESTR", &QueryType::STR_EXIBIR_QUADROSOCIALRESTR},
        {"PARTICIPACAO", &QueryType::STR_EXIBIR_PARTICIPACAO},
        {"PARTICIPACAORESTR", &QueryType::STR_EXIBIR_PARTICIPACAORESTR},
        {"DECISAO", &QueryType::STR_EXIBIR_DECISAO},
        {"FATURAMENTO", &QueryType::STR_EXIBIR_FATURAMENTOPRESUM},
        {"LINHADECREDITO", &QueryType::STR_EXIBIR_LINHADECREDITO},
        {"ANVISA", &QueryType::STR_EXIBIR_ANVISA},
        {"MESMOEND", &QueryType::STR_EXIBIR_EMPRESAMESMOEND},
        {"FOLHADECHEQUE", &QueryType::STR_EXIBIR_FOLHADECHEQUE},
    };
    return flags;
}

// Builds a type with just the named flags switched on. The code 100 is fixed because
// collectionAsksForTheChosenType locates the type by it. A name missing from the map makes at()
// throw, so a typing error in a row cannot pass as a flag that is off.
QueryType typeWith(const QStringList& flags) {
    QueryType type;
    type.str_codigo_scpc = QStringLiteral("100");
    for (const QString& name : flags)
        type.*flagsByName().at(name) = true;
    return type;
}

// The eleven cheque fields in hand-over order, then eData.
QStringList chequeFields(const ComplementFields& f) {
    return {f.eComp, f.eBanco, f.eAgencia, f.eDV, f.eC1, f.eConta, f.eC2, f.eCheque, f.eC3, f.eValor, f.eData};
}

// A complement window played by the test: it remembers what it was given and in which order, and on
// Execute lets the "operator" change the fields before answering.
class ScriptedWindow : public ComplementWindow {
public:
    // The log belongs to the test and the window only refers to it, so it must be declared before
    // the window and outlive it.
    struct Log {
        QStringList calls;
        ComplementFields shown; // the fields as they stood when the window was shown
    };

    // Without operatorEdits the std::function stays empty, and Execute checks for that before
    // calling, since invoking an empty one would throw std::bad_function_call.
    ScriptedWindow(Log& log, bool proceed, std::function<void(ComplementFields&)> operatorEdits = {})
        : m_log(log), m_proceed(proceed), m_edits(std::move(operatorEdits)) {}

    ComplementFields Fields() const override { return m_fields; }
    void SetFields(const ComplementFields& fields) override {
        m_log.calls.append(QStringLiteral("SetFields"));
        m_fields = fields;
    }
    // Stands in for leaving the bank field by padding to three digits: "" becomes 000, 18 would
    // become 018, and 341 stays as it is. The visible change lets a test prove that the call
    // happened before the window was shown.
    void eBancoExit() override {
        m_log.calls.append(QStringLiteral("eBancoExit"));
        m_fields.eBanco = m_fields.eBanco.rightJustified(3, u'0');
    }
    bool Execute() override {
        m_log.calls.append(QStringLiteral("Execute"));
        // The snapshot is taken before the edits, so log.shown holds what the operator first saw,
        // while Fields() afterwards returns what the operator left behind.
        m_log.shown = m_fields;
        if (m_edits)
            m_edits(m_fields);
        return m_proceed;
    }

private:
    Log& m_log;
    ComplementFields m_fields;
    bool m_proceed;
    std::function<void(ComplementFields&)> m_edits;
};

// The request string is derived from the type's flags rather than passed in, so the options and
// the flags of one test cannot drift apart. By default there is no cheque data, which is the case
// where the bank's leave action is not expected.
ComplementWindowRequest requestFor(const QueryType& type, const QString& chequeData = QString()) {
    return {BuildComplementRequest(type), QStringLiteral("LOJA"), chequeData};
}

// What the customer lookup found.
ComplementData customerValues() {
    ComplementData data;
    data.CEP = QStringLiteral("01.310-100");
    data.DDD = QStringLiteral("11");
    data.Fone = QStringLiteral("3333-4444");
    data.RG = QStringLiteral("12.345.678-9");
    data.Email = QStringLiteral("ana@exemplo.com.br");
    data.Nascimento = QStringLiteral("01/02/1980");
    data.Razao = QStringLiteral("Ana Souza");
    return data;
}

// Puts the mode and its data into the launch context before the run is built from it. Tests later
// compare run.CurrentMode, which may change, with run.Launch().Mode, which must not.
ConsultationRun runOn(const QueryType& type, const QString& mode, const QString& modeData = QString()) {
    LaunchContext launch;
    launch.DatabaseName = QStringLiteral("LOJA");
    launch.Mode = mode;
    launch.ModeData = modeData;
    ConsultationRun run(launch);
    run.QueryTypes = QueryTypeList({type});
    run.Complement = customerValues();
    return run;
}

// Eleven parts behind ten separators: compensation code 018, bank 341, branch 1234, DV 5, C1 6,
// account 0000012345, C2 7, cheque 000123, C3 8, amount 150,5 and the date. The amount has one
// decimal on purpose, so that its rewriting to 150,50 can be observed.
const QString kFullCheque = QStringLiteral("018;341;1234;5;6;0000012345;7;000123;8;150,5;10/03/2024");

} // namespace

// QTest pairs a slot with the one of the same name ending in _data and runs it once per row; slots
// without such a partner run once. Two kinds of double are used: ScriptedWindow is handed to
// DriveComplementWindow to check the fields, and test::ScriptedComplement answers for the window
// when CollectComplement is called.
class TestComplementCollection : public QObject {
    Q_OBJECT

private slots:
    void eachFlagGivesItsToken_data();
    void eachFlagGivesItsToken();
    void requestKeepsTheWindowOrder_data();
    void requestKeepsTheWindowOrder();
    void scoreOptionOfItem_data();
    void scoreOptionOfItem();
    void chequeHandOver_data();
    void chequeHandOver();
    void everyWindowFieldReachesItsValue();
    void prefillFollowsTheTypeFlags_data();
    void prefillFollowsTheTypeFlags();
    void proceedCopiesTheWindowWholly();
    void goingBackKeepsTheValues_data();
    void goingBackKeepsTheValues();
    void collectionAsksForTheChosenType_data();
    void collectionAsksForTheChosenType();
    void chequeDataIsLaidInAndTheBankLeaveRuns_data();
    void chequeDataIsLaidInAndTheBankLeaveRuns();
    void unusableChequeDataShowsNothing();
};

// Whether a window is needed and what it is asked to show are separate columns, because the
// request alone does not decide it: RG needs the window yet adds nothing to the request string.
void TestComplementCollection::eachFlagGivesItsToken_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("needs");
    QTest::addColumn<QString>("request");
    QTest::newRow("none") << QStringList{} << false << "";
    QTest::newRow("RG: window without a group") << QStringList{"RG"} << true << "";
    // The digit in a score token does not follow the months: the 12-month flag gives Score3 and
    // the 18-month flag gives Score2. Keep the pairs as listed instead of sorting them out by
    // number.
    const std::pair<const char*, const char*> tokens[] = {
        {"DADOS_CHEQUE", ";DadosCheque-0257"},
        {"VALOR", ";Valor-0060"},
        {"CEP", ";CEP-0060"},
        {"FONE", ";Fone-0060"},
        {"EMAIL", ";e-Mail-0060"},
        {"DATA_NASCIMENTO", ";Nascimento-0060"},
        {"RAZAO_SOCIAL", ";Razão-0060"},
        {"NOMECLIENTE", ";Nome-0060"},
        {"SCORE_0", ";Score0-0060"},
        {"SCORE_6", ";Score1-0060"},
        {"SCORE_18", ";Score2-0060"},
        {"SCORE_12", ";Score3-0060"},
        {"QUADROSOCIAL", ";X_QuadroSocial"},
        {"QUADROSOCIALRESTR", ";XR_QuadroSocialRestr"},
        {"PARTICIPACAO", ";X_Participação"},
        {"PARTICIPACAORESTR", ";XR_ParticipaçãoRestr"},
        {"DECISAO", ";X_Decisão"},
        {"FATURAMENTO", ";X_Faturamento"},
        {"LINHADECREDITO", ";X_LinhaCrédito"},
        {"ANVISA", ";X_Anvisa"},
        {"MESMOEND", ";X_MesmoEndereço"},
        {"FOLHADECHEQUE", ";X_FolhaCheque"},
    };
    // Each row switches on a single flag, so the whole request must equal that one token, leading
    // semicolon included. The tokens hold accented letters and are decoded as UTF-8; the flag
    // names are plain ASCII, for which Latin-1 is enough.
    for (const auto& [flag, token] : tokens)
        QTest::newRow(flag) << QStringList{QString::fromLatin1(flag)} << true << QString::fromUtf8(token);
}

void TestComplementCollection::eachFlagGivesItsToken() {
    QFETCH(QStringList, flags);
    QFETCH(bool, needs);
    QFETCH(QString, request);
    const QueryType type = typeWith(flags);
    QCOMPARE(NeedsComplement(type), needs);
    QCOMPARE(BuildComplementRequest(type), request);
}

// Flags are listed here in a different order from the expected tokens, to make clear that the
// order of the request is fixed by the builder. For example, SCORE_6 before CEP still gives the
// CEP token first.
void TestComplementCollection::requestKeepsTheWindowOrder_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("request");
    QTest::newRow("postcode and 6-month score")
        << QStringList{"SCORE_6", "CEP"} << QStringLiteral(";CEP-0060;Score1-0060");
    QTest::newRow("cheque and amount") << QStringList{"VALOR", "DADOS_CHEQUE"}
                                       << QStringLiteral(";DadosCheque-0257;Valor-0060");
    QTest::newRow("scores crossed") << QStringList{"SCORE_12", "SCORE_18", "SCORE_0"}
                                    << QStringLiteral(";Score0-0060;Score2-0060;Score3-0060");
    QTest::newRow("name and company name both")
        << QStringList{"NOMECLIENTE", "RAZAO_SOCIAL"} << QStringLiteral(";Razão-0060;Nome-0060");
    // RG is among these flags but leaves no trace in the expected text, not even an empty token or
    // a doubled semicolon.
    QTest::newRow("company options")
        << QStringList{"FOLHADECHEQUE", "ANVISA", "QUADROSOCIAL", "SCORE_6", "RG"}
        << QStringLiteral(";Score1-0060;X_QuadroSocial;X_Anvisa;X_FolhaCheque");
    // Collecting the names from the map means that a flag added there is switched on here as well,
    // so the expected text below has to grow with it if the flag has a token. The 23 flags give 22
    // tokens, RG being the one without.
    QStringList all;
    for (const auto& [name, flag] : flagsByName())
        all.append(name);
    QTest::newRow("everything")
        << all
        << QStringLiteral(";DadosCheque-0257;Valor-0060;CEP-0060;Fone-0060;e-Mail-0060;Nascimento-0060;Razão-0060"
                          ";Nome-0060;Score0-0060;Score1-0060;Score2-0060;Score3-0060;X_QuadroSocial"
                          ";XR_QuadroSocialRestr;X_Participação;XR_ParticipaçãoRestr;X_Decisão;X_Faturamento"
                          ";X_LinhaCrédito;X_Anvisa;X_MesmoEndereço;X_FolhaCheque");
}

void TestComplementCollection::requestKeepsTheWindowOrder() {
    QFETCH(QStringList, flags);
    QFETCH(QString, request);
    QCOMPARE(BuildComplementRequest(typeWith(flags)), request);
}

// The option is the number the item starts with, and -1 stands for no usable choice. That keeps
// "0. Sem Score", a deliberate choice with option 0, apart from an empty box.
void TestComplementCollection::scoreOptionOfItem_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("option");
    QTest::newRow("no item") << "" << -1;
    QTest::newRow("no score") << "0. Sem Score" << 0;
    QTest::newRow("6 months") << "1. Score com 06 meses" << 1;
    QTest::newRow("12 months") << "2. Score com 12 meses" << 2;
    QTest::newRow("18 months") << "3. Score com 18 meses" << 3;
    QTest::newRow("not numbered") << "Score" << -1;
}

void TestComplementCollection::scoreOptionOfItem() {
    QFETCH(QString, item);
    QFETCH(int, option);
    QCOMPARE(ScoreOptionOf(item), option);
}

// A row expects either fields or an error, never both: an empty error column means that the data
// must be accepted, and a filled one that it must be refused.
void TestComplementCollection::chequeHandOver_data() {
    QTest::addColumn<QString>("chequeData");
    QTest::addColumn<QStringList>("fields"); // comp, bank, branch, DV, C1, account, C2, cheque, C3, amount, date
    QTest::addColumn<QString>("error");      // part of the message, when the data cannot be used

    // Taken from a fresh ComplementFields, so the partial rows below compare with the window's
    // real defaults and need not be edited when a default changes.
    const QStringList untouched = chequeFields(ComplementFields());
    QTest::newRow("complete")
        << kFullCheque
        << QStringList{"018", "341", "1234", "5", "6", "0000012345", "7", "000123", "8", "150,50", "10/03/2024"}
        << "";
    QTest::newRow("check digits kept as handed over, even wrong ones")
        << "018;001;0001;9;9;12;9;1;9;0,00;"
        << QStringList{"018", "001", "0001", "9", "9", "12", "9", "1", "9", "0,00", ""} << "";
    // Apart from the amount, the parts are copied without checks, letters and empty values
    // included. Only the amount is interpreted: 2,5 comes out as 2,50.
    QTest::newRow("letters kept for the operator to see")
        << "01A;34X;12B4;;;ABC;;X1;;2,5;amanhã"
        << QStringList{"01A", "34X", "12B4", "", "", "ABC", "", "X1", "", "2,50", "amanhã"} << "";
    QTest::newRow("everything after the tenth separator is the date")
        << "018;341;1;2;3;4;5;6;7;8;10/03/2024;resto"
        << QStringList{"018", "341", "1", "2", "3", "4", "5", "6", "7", "8,00", "10/03/2024;resto"} << "";
    // With no bank the hand-over stops after the second part. Branch, account and the rest keep
    // their defaults, and the amount abc is not even looked at, so it raises no error.
    QStringList compOnly = untouched;
    compOnly[0] = QStringLiteral("237");
    compOnly[1] = QString();
    QTest::newRow("no bank: only the compensation code") << "237;;1234;5;6;7;8;9;0;abc;x" << compOnly << "";
    QStringList blankBank = compOnly;
    // The two spaces decide that there is no bank, but they are still shown in the field as
    // received, not trimmed to an empty text.
    blankBank[1] = QStringLiteral("  ");
    QTest::newRow("blank bank counts as none") << "237;  ;1234" << blankBank << "";
    // Without a separator nothing is recognised as the compensation code: both code and bank end
    // up empty, whereas "018;" in the next row does deliver 018.
    QStringList noSeparator = untouched;
    noSeparator[0] = QString();
    noSeparator[1] = QString();
    QTest::newRow("no separator at all") << "018341" << noSeparator << "";
    QStringList justComp = untouched;
    justComp[0] = QStringLiteral("018");
    justComp[1] = QString();
    QTest::newRow("compensation code only") << "018;" << justComp << "";

    // Here a bank is present, so the amount is read, and it is missing. The expected piece is a
    // pair of quotes with nothing between them, because the message quotes the refused amount.
    QTest::newRow("short: amount missing") << "018;341;1234" << QStringList{} << "''";
    QTest::newRow("amount with letters") << "018;341;1;2;3;4;5;6;7;R$ 10;01/01/2024" << QStringList{}
                                         << "'R$ 10'";
    // A thousands point is not accepted even though the decimal comma is right, so the host has to
    // send 1500,00 for this amount.
    QTest::newRow("amount with a thousands point")
        << "018;341;1;2;3;4;5;6;7;1.500,00;01/01/2024" << QStringList{} << "'1.500,00'";
}

// Accepted rows are finished by the early return; what follows it handles refusals only. QFAIL is
// reached just when ApplyChequeData returns normally, which for such a row means that bad data
// slipped through.
void TestComplementCollection::chequeHandOver() {
    QFETCH(QString, chequeData);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);
    ComplementFields window;
    if (error.isEmpty()) {
        ApplyChequeData(chequeData, window);
        QCOMPARE(chequeFields(window), fields);
        // Fields outside the cheque data keep the window's contents.
        QCOMPARE(window.eQuantidade, QStringLiteral("1"));
        return;
    }
    try {
        ApplyChequeData(chequeData, window);
        QFAIL("unusable cheque data must be refused");
    } catch (const ScpcError& e) {
        // Both halves matter to the operator: the message has to name the cheque amount as the
        // culprit and also quote the text that could not be used.
        QVERIFY2(e.message().contains(QStringLiteral("valor do cheque")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
}

// Every text field that is set gets a different value, so two swapped assignments in
// CopyComplementFields would show up in the comparison, which equal values would hide.
void TestComplementCollection::everyWindowFieldReachesItsValue() {
    ComplementFields f;
    f.eBanco = "B";
    f.eAgencia = "Ag";
    f.eConta = "Ct";
    f.eC2 = "c2";
    f.eCheque = "Ch";
    f.eC3 = "c3";
    f.eQuantidade = "Q";
    f.eData = "Dt";
    f.eValor = "V";
    f.eCEP = "Cep";
    f.eDDD = "Ddd";
    f.eFone = "Fn";
    f.eEmail = "Em";
    f.eNascimento = "Nc";
    f.eRazao = "Rz";
    f.cbScore = "2. Score com 12 meses";
    // Only three of the ten switches are on, at positions four, six and nine of the list compared
    // below, so a switch copied into its neighbour changes the pattern.
    f.swParticipacaoRestr = f.swFaturamento = f.swMesmoEndereco = true;
    ComplementData d;
    // Set beforehand because no window field feeds it: the copy must leave this value alone rather
    // than clear it.
    d.RG = "rg kept";
    CopyComplementFields(f, d);
    const QStringList texts{d.Banco, d.Agencia, d.Conta, d.C2,  d.Cheque, d.C3,         d.Quantidade, d.DataCheque,
                            d.Valor, d.CEP,     d.DDD,   d.Fone, d.Email, d.Nascimento, d.Razao,      d.RG};
    QCOMPARE(texts, QStringList({"B", "Ag", "Ct", "c2", "Ch", "c3", "Q", "Dt", "V", "Cep", "Ddd", "Fn", "Em", "Nc",
                                 "Rz", "rg kept"}));
    QCOMPARE(d.ScoreOption, 2);
    const QList<bool> switches{d.QuadroSocial, d.QuadroSocialRestr, d.Participacao, d.ParticipacaoRestr,
                               d.Decisao,      d.Faturamento,       d.LinhaCredito, d.Anvisa,
                               d.MesmoEndereco, d.FolhaCheque};
    QCOMPARE(switches, QList<bool>({false, false, false, true, false, true, false, false, true, false}));
}

// A customer value appears only if the type asks for it. FONE governs area code and number
// together, while NOMECLIENTE and RAZAO_SOCIAL both fill the same field, eRazao.
void TestComplementCollection::prefillFollowsTheTypeFlags_data() {
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("shown"); // eCEP, eDDD, eFone, eEmail, eNascimento, eRazao as the window opened
    QTest::newRow("postcode only") << QStringList{"CEP"} << QStringList{"01.310-100", "", "", "", "", ""};
    QTest::newRow("phone") << QStringList{"FONE"} << QStringList{"", "11", "3333-4444", "", "", ""};
    QTest::newRow("e-mail and birth date")
        << QStringList{"EMAIL", "DATA_NASCIMENTO"}
        << QStringList{"", "", "", "ana@exemplo.com.br", "01/02/1980", ""};
    QTest::newRow("customer name") << QStringList{"NOMECLIENTE"} << QStringList{"", "", "", "", "", "Ana Souza"};
    QTest::newRow("company name") << QStringList{"RAZAO_SOCIAL"} << QStringList{"", "", "", "", "", "Ana Souza"};
    QTest::newRow("score only") << QStringList{"SCORE_6"} << QStringList{"", "", "", "", "", ""};
}

void TestComplementCollection::prefillFollowsTheTypeFlags() {
    QFETCH(QStringList, flags);
    QFETCH(QStringList, shown);
    ComplementData data = customerValues();
    ScriptedWindow::Log log;
    ScriptedWindow window(log, true);
    QVERIFY(DriveComplementWindow(window, requestFor(typeWith(flags)), data));
    const ComplementFields& f = log.shown;
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of the list would otherwise split it into several macro arguments.
    QCOMPARE((QStringList{f.eCEP, f.eDDD, f.eFone, f.eEmail, f.eNascimento, f.eRazao}), shown);
    // Without cheque data from the host the bank is not looked up before the operator types it.
    QCOMPARE(log.calls, QStringList({"SetFields", "Execute"}));
}

void TestComplementCollection::proceedCopiesTheWindowWholly() {
    // A score-only type: the customer's values were not shown, so "Prosseguir" leaves them empty.
    ComplementData data = customerValues();
    ScriptedWindow::Log log;
    // The operator's choice is made inside Execute, so option 3 can reach the data only if the
    // fields are read back from the window after it has been answered.
    ScriptedWindow window(log, true, [](ComplementFields& f) { f.cbScore = QStringLiteral("3. Score com 18 meses"); });
    QVERIFY(DriveComplementWindow(window, requestFor(typeWith({"SCORE_6", "SCORE_18"})), data));
    QCOMPARE((QStringList{data.CEP, data.DDD, data.Fone, data.Email, data.Nascimento, data.Razao}),
             QStringList(6, QString()));
    QCOMPARE(data.ScoreOption, 3);
    // This 1 comes from the window's own default, not from the customer, which shows that
    // untouched fields are copied along with the edited ones.
    QCOMPARE(data.Quantidade, QStringLiteral("1"));
    QCOMPARE(data.Valor, QString());
    // The identity card number is not a window field: the lookup's value stays.
    QCOMPARE(data.RG, QStringLiteral("12.345.678-9"));
}

// Only the exact text "Cheque" turns into "Consulta" when the operator goes back. The lower-case
// row proves that the comparison is case-sensitive.
void TestComplementCollection::goingBackKeepsTheValues_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("modeAfter");
    QTest::newRow("cheque mode becomes consultation") << "Cheque"
                                                      << "Consulta";
    QTest::newRow("consultation mode stays") << "Consulta"
                                             << "Consulta";
    QTest::newRow("other modes stay") << "cheque"
                                      << "cheque";
}

void TestComplementCollection::goingBackKeepsTheValues() {
    QFETCH(QString, mode);
    QFETCH(QString, modeAfter);
    // These edits are made before the window answers no, so the checks below would fail if the
    // fields were copied back regardless of the answer.
    const auto typing = [](ComplementFields& f) {
        f.eCEP = QStringLiteral("99.999-999");
        f.cbScore = QStringLiteral("0. Sem Score");
    };
    const QueryType type = typeWith({"CEP", "SCORE_0"});

    ComplementData data = customerValues();
    ScriptedWindow::Log log;
    ScriptedWindow window(log, false, typing);
    QVERIFY(!DriveComplementWindow(window, requestFor(type), data));
    QCOMPARE(data.CEP, customerValues().CEP);
    // -1 is the untouched starting value; the typed item would have given 0.
    QCOMPARE(data.ScoreOption, -1);

    ConsultationRun run = runOn(type, mode);
    // The double is not passed to CollectComplement, so it has to be constructed before that call
    // and kept alive as a named variable. The part above covered the window driver alone; from
    // here on the whole step is tested, including the change of mode.
    test::ScriptedComplement back(false, [](ComplementData& d) { d.CEP = QStringLiteral("99.999-999"); });
    QVERIFY(!CollectComplement(nullptr, run));
    QCOMPARE(run.Complement.CEP, customerValues().CEP);
    QCOMPARE(run.CurrentMode, modeAfter);
    // Only the run's current mode may switch; the launch context keeps recording how the program
    // was started.
    QCOMPARE(run.Launch().Mode, mode);
}

// Mode data is passed on as cheque data in cheque and consultation mode. In result mode the same
// slot carries a number, and 42 must not end up in the cheque fields, so the window receives an
// empty text.
void TestComplementCollection::collectionAsksForTheChosenType_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("modeData");
    QTest::addColumn<QString>("chequeData"); // as handed to the window
    QTest::newRow("cheque mode") << "Cheque" << kFullCheque << kFullCheque;
    QTest::newRow("consultation mode with cheque data") << "Consulta" << kFullCheque << kFullCheque;
    QTest::newRow("no cheque data") << "Consulta"
                                    << ""
                                    << "";
    QTest::newRow("result mode: a number, not cheque data") << "Resultado"
                                                            << "42"
                                                            << "";
}

void TestComplementCollection::collectionAsksForTheChosenType() {
    QFETCH(QString, mode);
    QFETCH(QString, modeData);
    QFETCH(QString, chequeData);
    QueryType other = typeWith({"CEP"});
    other.str_codigo_scpc = QStringLiteral("200");
    ConsultationRun run = runOn(typeWith({"DADOS_CHEQUE", "VALOR"}), mode, modeData);
    // The wanted type is placed second and selected with Locate. If the step simply took the first
    // entry, the request would be ";CEP-0060" and the comparison below would fail.
    run.QueryTypes = QueryTypeList({other, typeWith({"DADOS_CHEQUE", "VALOR"})});
    QVERIFY(run.QueryTypes.Locate(QStringLiteral("100")));
    test::ScriptedComplement proceed(true, [](ComplementData& d) { d.Banco = QStringLiteral("237"); });
    QVERIFY(CollectComplement(nullptr, run));
    QCOMPARE(proceed.requests().size(), 1);
    QCOMPARE(proceed.requests().first().wOpcoes, QStringLiteral(";DadosCheque-0257;Valor-0060"));
    QCOMPARE(proceed.requests().first().BancoLogado, QStringLiteral("LOJA"));
    QCOMPARE(proceed.requests().first().ChequeData, chequeData);
    // The chosen type does not ask for a postcode, yet the customer's value is still handed over
    // at this level; prefillFollowsTheTypeFlags shows that the type's flags decide later what
    // appears in the fields.
    QCOMPARE(proceed.prefilled().first().CEP, customerValues().CEP);
    QCOMPARE(run.Complement.Banco, QStringLiteral("237"));
    // Proceeding leaves the mode alone, even "Cheque", in contrast to going back.
    QCOMPARE(run.CurrentMode, mode);
}

void TestComplementCollection::chequeDataIsLaidInAndTheBankLeaveRuns_data() {
    QTest::addColumn<QString>("chequeData");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("bank"); // eBanco as the window opened
    QTest::newRow("complete") << kFullCheque << QStringList{"SetFields", "eBancoExit", "Execute"} << "341";
    // The bank part is empty, so no amount is demanded and nothing is thrown. The leave action
    // still runs and turns the empty bank into 000 before the window opens.
    QTest::newRow("empty bank padded by the leave action")
        << "018;;" << QStringList{"SetFields", "eBancoExit", "Execute"} << "000";
    QTest::newRow("none") << "" << QStringList{"SetFields", "Execute"} << "";
}

void TestComplementCollection::chequeDataIsLaidInAndTheBankLeaveRuns() {
    QFETCH(QString, chequeData);
    QFETCH(QStringList, calls);
    QFETCH(QString, bank);
    ComplementData data = customerValues();
    ScriptedWindow::Log log;
    ScriptedWindow window(log, true);
    QVERIFY(DriveComplementWindow(window, requestFor(typeWith({"DADOS_CHEQUE", "VALOR"}), chequeData), data));
    // The order is part of the contract: the fields must be in the window before the leave action
    // can work on the bank, and both must be done before Execute shows it.
    QCOMPARE(log.calls, calls);
    QCOMPARE(log.shown.eBanco, bank);
    QCOMPARE(data.Banco, bank);
    // The other rows deliver no amount, date or account, so these checks apply to the complete
    // cheque alone. The amount arrives as 150,50 although 150,5 was handed over.
    if (chequeData == kFullCheque) {
        QCOMPARE(data.Valor, QStringLiteral("150,50"));
        QCOMPARE(data.DataCheque, QStringLiteral("10/03/2024"));
        QCOMPARE(data.Conta, QStringLiteral("0000012345"));
        QCOMPARE(data.C3, QStringLiteral("8"));
    }
}

void TestComplementCollection::unusableChequeDataShowsNothing() {
    ComplementData data = customerValues();
    ScriptedWindow::Log log;
    ScriptedWindow window(log, true);
    // The bank is given but the amount is missing, so the cheque data is refused. This has to
    // happen before the first call on the window: the log stays empty, and the customer's data is
    // as it was.
    QVERIFY_THROWS_EXCEPTION(
        ScpcError, DriveComplementWindow(window, requestFor(typeWith({"DADOS_CHEQUE"}), "018;341;1234"), data));
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(data.CEP, customerValues().CEP);
}

// Runs the tests under a QCoreApplication, so no display is needed; the windows here are doubles,
// and CollectComplement gets a null first argument.
QTEST_GUILESS_MAIN(TestComplementCollection)
#include "tst_complementcollection.moc"
