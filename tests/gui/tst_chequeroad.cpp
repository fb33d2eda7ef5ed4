// Cheque mode from the host's hand-over to the decision, through the real main window and the real
// complement window, against a database copy and the bureau sandbox: the consultation starts by itself,
// the complement window opens with the host's cheque, what the operator confirms reaches the bureau's
// request, and the decision writes the row. Going back turns cheque mode into consultation mode; cheque
// data that cannot be used stops the consultation with a clear message before anything is sent.
#include "AlertRecorder.h"
#include "Controls.h"
#include "ModalWindow.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"
#include "htmlview/ReportView.h"
#include "views/ClickRect.h"
#include "views/SlidingPages.h"
#include "views/View.Complemento.h"
#include "views/View.uSerasa.h"
#include "workflow/ReportDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// Bank 341, branch 1234 (DV 3; C1 3 over "018" "341" "1234"), account 0000012345 (C2 5), cheque 000123
// (C3 6), 150,50 dated 10/03/2024.
const QString kCheque = QStringLiteral("018;341;1234;3;3;0000012345;5;000123;6;150,50;10/03/2024");
const QString kUnknownCpf = QStringLiteral("39053344705");

QString rowValue(const TestDb& db, const QString& column) {
    return db.scalar(QStringLiteral("select %1 from tbl_retornoconsultasserasa where n_id_consulta = 1").arg(column))
        .toString();
}

// The text of every element of an XML request, by name (the last one wins).
QMap<QString, QString> elementTexts(const QByteArray& xml) {
    QMap<QString, QString> texts;
    QXmlStreamReader reader(xml);
    QString name;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            name = reader.name().toString();
            texts.insert(name, QString());
        } else if (reader.isCharacters() && !name.isEmpty()) {
            texts[name] += reader.text().toString();
        } else if (reader.isEndElement()) {
            name.clear();
        }
    }
    return texts;
}

// Plays the operator at the complement window: every time one is up, the act runs on it (it reads the
// fields and presses a button); acted() counts the windows that came up.
using ComplementOperator = WhenModalUp<TFrmComplemento>;
constexpr auto kEveryWindow = ComplementOperator::EveryWindow;

// What the operator saw in the complement window, by control name.
struct Seen {
    QMap<QString, QString> fields;
    QStringList groups;
    QStringList scoreItems;
};

Seen look(const TFrmComplemento& window) {
    Seen seen;
    for (const char* name : {"eComp", "eBanco", "eAgencia", "eDV", "eC1", "eConta", "eC2", "eCheque", "eC3",
                             "eQuantidade", "eData", "eValor"})
        seen.fields.insert(QLatin1String(name), control<QLineEdit>(window, name)->text());
    seen.fields.insert(QStringLiteral("lbDescricaoBanco"), control<QLabel>(window, "lbDescricaoBanco")->text());
    for (const char* name : {"lyDadosCheque", "lyDadosValor", "lyDadosCEP", "lyDadosFone", "lyDadosEMail",
                             "lyDadosNascimento", "lyDadosRazao", "lyDadosScore", "lyDadosExibir"})
        if (control<QWidget>(window, name)->isVisible())
            seen.groups.append(QLatin1String(name));
    auto* score = control<QComboBox>(window, "cbScore");
    for (int i = 0; i < score->count(); ++i)
        seen.scoreItems.append(score->itemText(i));
    return seen;
}

void press(TFrmComplemento& window, const char* button) {
    QTest::mouseClick(control<TClickRect>(window, button), Qt::LeftButton);
}

const QMap<QString, QString> kPrefilled{
    {"eComp", "018"},      {"eBanco", "341"}, {"eAgencia", "1234"},     {"eDV", "3"},
    {"eC1", "3"},          {"eConta", "0000012345"}, {"eC2", "5"},      {"eCheque", "000123"},
    {"eC3", "6"},          {"eQuantidade", "1"},     {"eData", "10/03/2024"}, {"eValor", "150,50"},
    {"lbDescricaoBanco", "Itaú Unibanco S.A."},
};

} // namespace

class TestChequeRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void handOverToDecision_data();
    void handOverToDecision();
    void retornarTurnsChequeModeIntoConsultation();
    void unusableChequeDataSendsNothing_data();
    void unusableChequeDataSendsNothing();
    void complementWindowCoversTheFilledScreen();

private:
    // A database copy with the host's bank and both services pointed at the sandbox.
    std::unique_ptr<TestDb> database();

    std::unique_ptr<BureauSandbox> m_sandbox;
    QTemporaryDir m_programDir;
    ScopedProgramDirectory m_programDirSeam{m_programDir.path()};
};

void TestChequeRoad::initTestCase() {
    m_sandbox = std::make_unique<BureauSandbox>();
    InstallComplementoWindow();
}

std::unique_ptr<TestDb> TestChequeRoad::database() {
    auto db = std::make_unique<TestDb>();
    db->exec(QStringLiteral("delete from tbl_bancos"));
    db->exec(QStringLiteral(
        "insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('341', 'Itaú Unibanco S.A.')"));
    m_sandbox->PointXmlAddress(*db);
    m_sandbox->PointSocket(*db);
    return db;
}

void TestChequeRoad::handOverToDecision_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("viaXml");
    QTest::addColumn<QString>("scoreChoice"); // the cbScore item the operator picks; empty: none offered
    QTest::addColumn<QString>("scoreCode");   // what the socket line carries for it
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<double>("tariff");
    const QStringList withScore{"lyDadosCheque", "lyDadosValor", "lyDadosScore"};
    // Persons not in the store's files: cheque mode never marks the customer for inclusion.
    QTest::newRow("CPF, socket") << kUnknownCpf << "101" << false << "1. Score com 06 meses" << "07" << withScore
                                 << 2.70;
    QTest::newRow("CPF, XML") << kUnknownCpf << "101" << true << "0. Sem Score" << "" << withScore << 1.80;
    QTest::newRow("CNPJ, socket") << "45723174000110"
                                  << "390" << false << "" << "" << QStringList{"lyDadosCheque", "lyDadosValor"}
                                  << 2.10;
}

void TestChequeRoad::handOverToDecision() {
    QFETCH(QString, document);
    QFETCH(QString, code);
    QFETCH(bool, viaXml);
    QFETCH(QString, scoreChoice);
    QFETCH(QString, scoreCode);
    QFETCH(QStringList, groups);
    QFETCH(double, tariff);
    const bool cpf = document.size() == 11;
    const auto db = database();
    if (viaXml)
        db->exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_viaxml = 'S' where str_codigo_scpc = '%1'")
                     .arg(code));
    const qsizetype before = m_sandbox->Requests().size();
    ScopedReportPause noPause(0);
    AlertRecorder alerts;
    ScriptedConfirmation confirm({true});

    Seen seen;
    ComplementOperator complementOperator([&](TFrmComplemento& window) {
        seen = look(window);
        if (!scoreChoice.isEmpty())
            control<QComboBox>(window, "cbScore")->setCurrentText(scoreChoice);
        press(window, "Rectangle9");
    }, kEveryWindow);

    TfrmSerasa form;
    form.FormCreate({"1", "5", db->alias(), document, "Cheque", "1", kCheque});
    form.show();
    // Nobody clicks "Consultar": the shown window starts the consultation of the cheque type by itself.
    QTRY_COMPARE_WITH_TIMEOUT(control<TSlidingPages>(form, "TabControl1")->currentIndex(), 1, 30000);
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QVERIFY(control<QComboBox>(form, "cbConsultas")->currentText().startsWith(code + QStringLiteral(" - ")));

    QCOMPARE(complementOperator.acted(), 1);
    QCOMPARE(seen.fields, kPrefilled);
    QCOMPARE(seen.groups, groups);
    if (!scoreChoice.isEmpty())
        QCOMPARE(seen.scoreItems, QStringList({"0. Sem Score", "1. Score com 06 meses"}));

    // What the window held went to the bureau.
    const QList<LoggedRequest> requests = m_sandbox->Requests().mid(before);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().channel, viaXml ? QStringLiteral("http") : QStringLiteral("tcp"));
    const QByteArray sent = requests.first().body;
    if (viaXml) {
        const QMap<QString, QString> xml = elementTexts(sent);
        const QMap<QString, QString> expected{
            {"S-CONSULTA", code},      {"S-BANCO", "341"},        {"S-AGENCIA", "1234"},
            {"S-CONTA-CORRENTE", "0000012345"}, {"S-CONTA-DIGITO", "5"}, {"S-CHEQUE", "000123"},
            {"S-CHEQUE-ORIGEM", "D"},  {"S-CHEQUE-DIGITO", "6"},  {"S-CHEQUE-QTDE", "1"},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(xml.value(it.key()), it.value());
    } else {
        const QString line = QString::fromLatin1(sent);
        QCOMPARE(line.mid(39, 8), code + QStringLiteral("     "));
        QCOMPARE(line.mid(165, 8), QStringLiteral("10032024"));
        QCOMPARE(line.mid(173, 33), QStringLiteral("341" "01234" "000000000012345" "5" "00000123" "6"));
        QCOMPARE(line.mid(206, 1), QStringLiteral("1"));
        if (!scoreCode.isEmpty())
            QCOMPARE(line.mid(207, 2), scoreCode);
        QCOMPARE(line.mid(209, 11), QStringLiteral("00000015050"));
    }

    // The report is on screen behind the decision page, and the window can only be left by deciding.
    const QString answerMark = viaXml ? QStringLiteral("2718281828") : QStringLiteral("NADA CONSTA PARA O CHEQUE");
    const QString report = control<htmlview::TReportView>(form, "WebBrowser1")->Text();
    QVERIFY2(report.contains(answerMark), qPrintable(report.left(400)));
    QVERIFY(!control<TClickRect>(form, "RectClose")->isEnabled());

    QTest::mouseClick(control<TClickRect>(form, "rtLiberar"), Qt::LeftButton);
    QCOMPARE(confirm.asked(), QList<QString>{QStringLiteral("Liberado")});
    QTRY_VERIFY(!form.isVisible());

    QCOMPARE(rowValue(*db, "str_definicao"), QStringLiteral("L"));
    QCOMPARE(rowValue(*db, "str_processado"), QStringLiteral("S"));
    QCOMPARE(rowValue(*db, "str_cad_codscpc"), code);
    QCOMPARE(rowValue(*db, "n_cad_tarifa").toDouble(), tariff);
    QCOMPARE(rowValue(*db, cpf ? "str_cad_cpf" : "str_cad_cnpj"), document);
    QCOMPARE(rowValue(*db, cpf ? "str_cad_cnpj" : "str_cad_cpf"), QString());
    QCOMPARE(rowValue(*db, "str_cad_cliente"), QString());
    QCOMPARE(rowValue(*db, "STR_FISICO_JURIDICO"), cpf ? QStringLiteral("F") : QStringLiteral("J"));
    QVERIFY(rowValue(*db, "m_stringdedados").contains(answerMark));
    if (viaXml) {
        QCOMPARE(rowValue(*db, "str_constamrestricoes"), QStringLiteral("8"));
    } else {
        // The line as sent from the consultation code on (what comes before it is the operator and the
        // store's access, which the row does not keep as sent).
        QCOMPARE(rowValue(*db, "m_stringdedados_Input").mid(39), QString::fromLatin1(sent).mid(39));
    }
}

void TestChequeRoad::retornarTurnsChequeModeIntoConsultation() {
    const auto db = database();
    const qsizetype before = m_sandbox->Requests().size();
    ScopedReportPause noPause(0);
    AlertRecorder alerts;
    ScriptedConfirmation confirm({true});

    QList<Seen> seen;
    ComplementOperator complementOperator([&](TFrmComplemento& window) {
        seen.append(look(window));
        press(window, seen.size() == 1 ? "Rectangle22" : "Rectangle9");
    }, kEveryWindow);

    TfrmSerasa form;
    form.FormCreate({"1", "5", db->alias(), kUnknownCpf, "Cheque", "1", kCheque});
    form.show();
    QTRY_COMPARE_WITH_TIMEOUT(complementOperator.acted(), 1, 30000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Going back is no error: nothing is said, nothing is sent, the input page waits for the operator.
    QVERIFY(alerts.isEmpty());
    QCOMPARE(m_sandbox->Requests().size(), before);
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->currentIndex(), 0);
    QCOMPARE(form.Run().CurrentMode, QStringLiteral("Consulta"));
    QCOMPARE(form.Run().Launch().Mode, QStringLiteral("Cheque"));
    QVERIFY(!form.Run().wUmClick);

    // The operator tries again: the host's cheque is still offered, and the consultation now runs as an
    // ordinary one, so a customer not in the store's files is marked for inclusion.
    QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(control<TSlidingPages>(form, "TabControl1")->currentIndex(), 1, 30000);
    QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(1).fields, kPrefilled);
    QCOMPARE(m_sandbox->Requests().size(), before + 1);

    QTest::mouseClick(control<TClickRect>(form, "rtLiberar"), Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(rowValue(*db, "str_definicao"), QStringLiteral("L"));
    QCOMPARE(rowValue(*db, "str_cad_cliente"), QStringLiteral("I"));
}

void TestChequeRoad::unusableChequeDataSendsNothing_data() {
    QTest::addColumn<QString>("chequeData");
    QTest::newRow("amount in letters") << "018;341;1234;3;3;0000012345;5;000123;6;cento e cinquenta;10/03/2024";
    QTest::newRow("cut after the branch") << "018;341;1234";
}

void TestChequeRoad::unusableChequeDataSendsNothing() {
    QFETCH(QString, chequeData);
    const auto db = database();
    const qsizetype before = m_sandbox->Requests().size();
    const int auditBefore = db->scalar(QStringLiteral("select count(*) from tbl_log_auditoria")).toInt();
    ScopedReportPause noPause(0);
    AlertRecorder alerts;
    ComplementOperator complementOperator([](TFrmComplemento& window) { press(window, "Rectangle22"); }, kEveryWindow);

    TfrmSerasa form;
    form.FormCreate({"1", "5", db->alias(), kUnknownCpf, "Cheque", "1", chequeData});
    form.show();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.count(), qsizetype(1), 30000);
    QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    QVERIFY2(alerts.last().message.contains(QStringLiteral("valor do cheque")), qPrintable(alerts.last().message));
    QCOMPARE(complementOperator.acted(), 0);
    QCOMPARE(m_sandbox->Requests().size(), before);
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from tbl_log_auditoria")).toInt(), auditBefore);
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->currentIndex(), 0);
    QVERIFY(!form.Run().wUmClick);
    QVERIFY(control<TClickRect>(form, "RectClose")->isEnabled());
}

// Without a window manager the program fills the screen itself a moment after the window shows; in cheque
// mode the complement window is up by then and must still veil the whole window, not the spot where the
// window first appeared.
void TestChequeRoad::complementWindowCoversTheFilledScreen() {
    const auto db = database();
    ScopedReportPause noPause(0);
    AlertRecorder alerts;
    TfrmSerasa form;
    QRect covered;
    QRect owner;
    ComplementOperator complementOperator([&](TFrmComplemento& window) {
        form.setGeometry(form.screen()->availableGeometry());
        QApplication::processEvents();
        covered = window.frameGeometry();
        owner = form.frameGeometry();
        press(window, "Rectangle22");
    }, kEveryWindow);
    form.FormCreate({"1", "5", db->alias(), kUnknownCpf, "Cheque", "1", kCheque});
    form.move(150, 20);
    form.show();
    QTRY_COMPARE_WITH_TIMEOUT(complementOperator.acted(), 1, 30000);
    QCOMPARE(owner.topLeft(), QPoint(0, 0));
    QCOMPARE(covered, owner);
}

QTEST_MAIN(TestChequeRoad)
#include "tst_chequeroad.moc"
