// The complement window: groups and heights per request, score list, first focus, leave actions, the
// bank lookup against a database copy, the Tab/Enter cycles, the masks and the answers.
#include "AlertRecorder.h"
#include "Controls.h"
#include "ModalWindow.h"
#include "controller/ScpcError.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.Complemento.h"
#include "views/View.DialogParts.h"
#include "workflow/ChequeEntry.h"
#include "workflow/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// Listed from top to bottom as the card stacks them. shownInOrder sorts by position, so this list
// also serves as the expected result when a request asks for everything.
const QStringList kGroups{"lyDadosCheque",     "lyDadosValor", "lyDadosCEP",   "lyDadosFone",  "lyDadosEMail",
                          "lyDadosNascimento", "lyDadosRazao", "lyDadosScore", "lyDadosExibir"};
// Some tokens share a group: Razão and Nome both open lyDadosRazao, and the four Score tokens open
// lyDadosScore. The twelve tokens with a height therefore give eight groups, and the X_ and XR_
// tokens together give the ninth, lyDadosExibir.
const QString kEverything = QStringLiteral(
    ";DadosCheque-0257;Valor-0060;CEP-0060;Fone-0060;e-Mail-0060;Nascimento-0060;Razão-0060;Nome-0060;Score0-0060"
    ";Score1-0060;Score2-0060;Score3-0060;X_QuadroSocial;XR_QuadroSocialRestr;X_Participação;XR_ParticipaçãoRestr"
    ";X_Decisão;X_Faturamento;X_LinhaCrédito;X_Anvisa;X_MesmoEndereço;X_FolhaCheque");
// Compared with the alert text character by character, so it must match the window's wording
// exactly, spaces and accents included.
const QString kUnregistered = QStringLiteral("Este Código do Banco não esta Cadastrado !!!");

// The visible children with these names, top to bottom.
QStringList shownInOrder(QWidget* window, const QStringList& names) {
    // A widget counts as visible only when its window is shown too, so the window must be on
    // screen before this is called. A name that does not exist is left out like a hidden one, and
    // the comparison in the test then reveals it.
    QList<QWidget*> shown;
    for (const QString& name : names) {
        auto* widget = window->findChild<QWidget*>(name);
        if (widget && widget->isVisible())
            shown.append(widget);
    }
    // y() is relative to the parent widget, so the order means something only for names that share
    // a parent, such as the groups of the card or the option rows.
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList result;
    for (QWidget* widget : shown)
        result.append(widget->objectName());
    return result;
}

// qFatal ends the whole test program, so callers may use the result without a null check. A
// misspelt name stops the run here with its name in the output.
QLineEdit* edit(QWidget* window, const QString& name) {
    auto* field = window->findChild<QLineEdit*>(name);
    if (!field)
        qFatal("no edit %s", qPrintable(name));
    return field;
}

// A window shown on screen (offscreen) and active, so focus and keys behave as for the operator.
std::unique_ptr<TFrmComplemento> shown(const QString& request, const QString& database = QStringLiteral("TESTE")) {
    // The default alias suits tests that do not depend on a bank's name. Those that do pass the
    // alias of their own TestDb. A window that does not become active only gives a warning, which
    // helps to explain a focus comparison that fails later.
    auto window = std::make_unique<TFrmComplemento>(nullptr, request, database);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("complement window not active");
    return window;
}

// The operator leaves a field by clicking into another one.
void leave(QLineEdit* from, QLineEdit* to) {
    // The first setFocus makes sure the field really has the focus; without it the second call
    // would cause no focus-out and the window's leave action would not run. Events are processed
    // after each step so that the effects are in place when the caller looks.
    from->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    to->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// The copy's own banks are removed first, so that the tests know exactly which codes exist. 999,
// 777 and 000 are unregistered only because of this delete.
void seedBanks(const TestDb& db) {
    db.exec(QStringLiteral("delete from tbl_bancos"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('341', 'Itaú Unibanco S.A.')"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('001', 'Banco do Brasil S.A.')"));
    db.exec(QStringLiteral("insert into tbl_bancos (str_codigobanco, str_nomebanco) values ('237', 'Banco Bradesco S.A.')"));
}

} // namespace

// The slots share no members: each one builds its own window and, where the bank matters, its own
// database copy, so they can be run singly. Qt Test pairs a slot with the _data slot of the same
// name and runs it once per row.
class TestComplemento : public QObject {
    Q_OBJECT

private slots:
    void groupsStackInOrderWithTheirHeights_data();
    void groupsStackInOrderWithTheirHeights();
    void unusableHeightsAreRefused_data();
    void unusableHeightsAreRefused();
    void scoreListFollowsItsTokens_data();
    void scoreListFollowsItsTokens();
    void fieldsStartAsDesigned();
    void firstFocus_data();
    void firstFocus();
    void leavingAChequeFieldShowsItsCompletion_data();
    void leavingAChequeFieldShowsItsCompletion();
    void bankLookup_data();
    void bankLookup();
    void bankLookupWithTheDatabaseDown();
    void tabAndEnterCycle_data();
    void tabAndEnterCycle();
    void masksWhileTyping_data();
    void masksWhileTyping();
    void eachWayOutGivesItsAnswer_data();
    void eachWayOutGivesItsAnswer();
    void keysForTheButtons_data();
    void keysForTheButtons();
    void shortcutsAreInTheTooltips();
    void factoryPrefillsShowsAndCopiesBack();
};

void TestComplemento::groupsStackInOrderWithTheirHeights_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("options"); // option rows shown
    QTest::addColumn<int>("height");
    // The top and bottom bars together take 102, and the groups add their own heights: 102 + 257 +
    // 60 = 419.
    QTest::newRow("cheque and amount") << ";DadosCheque-0257;Valor-0060"
                                       << QStringList{"lyDadosCheque", "lyDadosValor"} << QStringList{} << 419;
    // The options group carries no height in the request. It takes 35 for its heading and 30 for
    // each row shown, so one option gives 102 + 35 + 30 = 167.
    QTest::newRow("one report option") << ";X_Anvisa" << QStringList{"lyDadosExibir"} << QStringList{"lyAnvisa"}
                                       << 167;
    QTest::newRow("empty") << "" << QStringList{} << QStringList{} << 102;
    QTest::newRow("only the identity card flag: nothing to show") << "" << QStringList{} << QStringList{} << 102;
    // Nome opens the same group as Razão, hence lyDadosRazao here. Four groups of 60 on top of the
    // bars make 342.
    QTest::newRow("name, phone, e-mail, birth date")
        << ";Fone-0060;e-Mail-0060;Nascimento-0060;Nome-0060"
        << QStringList{"lyDadosFone", "lyDadosEMail", "lyDadosNascimento", "lyDadosRazao"} << QStringList{} << 342;
    // Heights other than the usual 60 prove that the number in the token is used: 102 + 100 + 45 =
    // 247.
    QTest::newRow("heights come from the tokens") << ";CEP-0100;Score3-0045"
                                                  << QStringList{"lyDadosCEP", "lyDadosScore"} << QStringList{} << 247;
    QTest::newRow("order is the window's, not the request's")
        << ";X_FolhaCheque;Score0-0060;Valor-0060;DadosCheque-0257"
        << QStringList{"lyDadosCheque", "lyDadosValor", "lyDadosScore", "lyDadosExibir"}
        << QStringList{"lyFolhaCheque"} << 102 + 257 + 60 + 60 + 65;
    // Score1 and Score2 each bring a height of 60 but fill one group, so 60 is counted once for
    // the score. The four options add 35 + 4 * 30.
    QTest::newRow("company options with score")
        << ";Razão-0060;Score1-0060;Score2-0060;X_QuadroSocial;XR_QuadroSocialRestr;X_Decisão;X_Faturamento"
        << QStringList{"lyDadosRazao", "lyDadosScore", "lyDadosExibir"}
        << QStringList{"lyQuadroSocial", "lyQuadroSocialRestr", "lyDecisao", "lyFaturamento"}
        << 102 + 60 + 60 + 35 + 4 * 30;
    QTest::newRow("only a restricted option") << ";XR_ParticipaçãoRestr" << QStringList{"lyDadosExibir"}
                                              << QStringList{"lyParticipacaoRestr"} << 167;
    // The seven groups of 60 are Valor, CEP, Fone, e-Mail, Nascimento, Razão with Nome, and the
    // score. The ten option rows make 35 + 10 * 30 = 335.
    QTest::newRow("everything")
        << kEverything << kGroups
        << QStringList{"lyQuadroSocial", "lyQuadroSocialRestr", "lyParticipacao", "lyParticipacaoRestr", "lyDecisao",
                       "lyFaturamento",  "lyLinhaCredito",      "lyAnvisa",       "lyMesmoEndereco",     "lyFolhaCheque"}
        << 102 + 257 + 7 * 60 + 335;
}

void TestComplemento::groupsStackInOrderWithTheirHeights() {
    QFETCH(QString, request);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, options);
    QFETCH(int, height);
    auto window = shown(request);
    auto* card = window->findChild<QWidget*>(QStringLiteral("rctModal"));
    QCOMPARE(card->height(), height);
    QCOMPARE(card->width(), 474);
    QCOMPARE(shownInOrder(window.get(), kGroups), groups);
    // No gaps: each group starts where the one above it (or the top bar) ends, and the bottom bar
    // follows the last one at the card's foot.
    int top = window->findChild<QWidget*>(QStringLiteral("lySair"))->geometry().bottom() + 1;
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the next group
    // has to start one further down. The same rule explains the height() - 1 in the check of the
    // bottom bar.
    for (const QString& name : groups) {
        QWidget* group = window->findChild<QWidget*>(name);
        QCOMPARE(group->y(), top);
        top = group->geometry().bottom() + 1;
    }
    QWidget* bottomBar = window->findChild<QWidget*>(QStringLiteral("lyBotao"));
    QCOMPARE(bottomBar->y(), top);
    QCOMPARE(bottomBar->geometry().bottom(), card->height() - 1);
    const QStringList allRows{"lyQuadroSocial", "lyQuadroSocialRestr", "lyParticipacao", "lyParticipacaoRestr",
                              "lyDecisao",      "lyFaturamento",       "lyLinhaCredito", "lyAnvisa",
                              "lyMesmoEndereco", "lyFolhaCheque"};
    QCOMPARE(shownInOrder(window.get(), allRows), options);
    // The caption for the extra charges belongs to the option rows and must go with them, so a
    // request without options may not leave it on screen.
    QCOMPARE(window->findChild<QWidget*>(QStringLiteral("lbTarifasAdicionais"))->isVisible(), !options.isEmpty());
}

void TestComplemento::unusableHeightsAreRefused_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("group");
    QTest::newRow("missing") << ";CEP"
                             << "CEP";
    QTest::newRow("letters") << ";Valor-00x0"
                             << "Valor";
    // The height is four characters after the dash. Here those are "60;C", which is no number, so
    // a short height is refused instead of being read as 60.
    QTest::newRow("too short, runs into the next token") << ";Fone-60;CEP-0060"
                                                         << "Fone";
    // The message names the group, not the token: Score1 is reported as "Score".
    QTest::newRow("score height missing") << ";Score1"
                                          << "Score";
    QTest::newRow("name without a dash") << ";Nome0060"
                                         << "Nome";
}

void TestComplemento::unusableHeightsAreRefused() {
    QFETCH(QString, request);
    QFETCH(QString, group);
    // The constructor itself must throw, before there is a window to show. QFAIL is reached only
    // when it did not.
    try {
        TFrmComplemento window(nullptr, request, QStringLiteral("TESTE"));
        QFAIL("a request without a usable height must be refused");
    } catch (const ScpcError& e) {
        // The quotes are part of the search, so a message quoting "Score1" would not pass for
        // "Score".
        QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(group)), qPrintable(e.message()));
    }
}

void TestComplemento::scoreListFollowsItsTokens_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("items");
    // The number in the token is not the number in the list: Score2 stands for item 3 with 18
    // months, and Score3 for item 2 with 12 months. Whoever maps one to the other must keep this
    // crossing.
    QTest::newRow("6 and 18 months") << ";Score1-0060;Score2-0060"
                                     << QStringList{"1. Score com 06 meses", "3. Score com 18 meses"};
    QTest::newRow("crossed tokens") << ";Score0-0060;Score3-0060"
                                    << QStringList{"0. Sem Score", "2. Score com 12 meses"};
    // The tokens come in reverse, yet the items must appear by their own numbers, 0 to 3.
    QTest::newRow("all, in the list's order")
        << ";Score3-0060;Score2-0060;Score1-0060;Score0-0060"
        << QStringList{"0. Sem Score", "1. Score com 06 meses", "2. Score com 12 meses", "3. Score com 18 meses"};
    QTest::newRow("no score") << ";CEP-0060" << QStringList{};
}

void TestComplemento::scoreListFollowsItsTokens() {
    QFETCH(QString, request);
    QFETCH(QStringList, items);
    // The window is not shown here, so the list has to be complete once the constructor returns.
    TFrmComplemento window(nullptr, request, QStringLiteral("TESTE"));
    auto* score = control<QComboBox>(window, "cbScore");
    QStringList listed;
    for (int i = 0; i < score->count(); ++i)
        listed.append(score->itemText(i));
    QCOMPARE(listed, items);
    // The first item is preselected, so an operator who does not touch the list still gives a
    // valid choice. An empty list has index -1, and value(0) then yields an empty string, which is
    // what Fields() must hold.
    QCOMPARE(score->currentIndex(), items.isEmpty() ? -1 : 0);
    QCOMPARE(window.Fields().cbScore, items.value(0));
}

void TestComplemento::fieldsStartAsDesigned() {
    TFrmComplemento window(nullptr, kEverything, QStringLiteral("TESTE"));
    struct Expected {
        const char* name;
        int maxLength;
        bool readOnly;
        const char* text;
        const char* label;
    };
    // The four read-only fields are the check digits, which the window fills in by itself. The
    // lengths leave room for punctuation: a date such as 10/03/2024 and a postcode such as
    // 01.310-100 both need 10 places.
    const Expected fields[] = {
        {"eComp", 3, false, "018", "Comp"},        {"eBanco", 3, false, "", "Banco"},
        {"eAgencia", 4, false, "", "Agència"},     {"eDV", 1, true, "", "DV"},
        {"eC1", 1, true, "", "C1"},                {"eConta", 10, false, "", "Conta"},
        {"eC2", 1, true, "", "C2"},                {"eCheque", 6, false, "", "Cheque"},
        {"eC3", 1, true, "", "C3"},                {"eQuantidade", 3, false, "1", "Quantidade"},
        {"eData", 10, false, "", "Data"},          {"eValor", 12, false, "", "Valor"},
        {"eCEP", 10, false, "", "CEP"},            {"eDDD", 2, false, "", "DDD"},
        {"eFone", 10, false, "", "Telefone"},      {"eEmail", 50, false, "", "e-Mail do consulente (Não Obrigatório)"},
        {"eNascimento", 10, false, "", "Nascimento"}, {"eRazao", 50, false, "", "Razão Social (Obrigatório)"},
    };
    QStringList labels;
    // Labels are gathered from the whole window, so the loop below proves that each caption
    // exists, not that it stands beside its field.
    for (QLabel* label : window.findChildren<QLabel*>())
        labels.append(label->text());
    for (const Expected& f : fields) {
        QLineEdit* field = edit(&window, QLatin1String(f.name));
        QCOMPARE(field->maxLength(), f.maxLength);
        QCOMPARE(field->isReadOnly(), f.readOnly);
        QCOMPARE(field->text(), QString::fromUtf8(f.text));
        QVERIFY2(labels.contains(QString::fromUtf8(f.label)), f.label);
    }
    QVERIFY(labels.contains(QStringLiteral("Nome do Banco")));
    QVERIFY(labels.contains(QStringLiteral("Inserir Cheque ")));
    for (TSwitch* toggle : window.findChildren<TSwitch*>())
        QVERIFY2(!toggle->isChecked(), qPrintable(toggle->objectName()));
    // One switch for each of the ten option rows. A new option has to be counted here, in
    // kEverything and in the height of the "everything" row.
    QCOMPARE(window.findChildren<TSwitch*>().size(), 10);

    // The customer's name group says which name it wants.
    TFrmComplemento customer(nullptr, QStringLiteral(";Nome-0060"), QStringLiteral("TESTE"));
    QCOMPARE(control<QLabel>(customer, "lbRazao")->text(), QStringLiteral("Nome do Cliente (Não obrigatório)"));
    // With both tokens present, the company's caption wins and the name is announced as required.
    TFrmComplemento company(nullptr, QStringLiteral(";Razão-0060;Nome-0060"), QStringLiteral("TESTE"));
    QCOMPARE(control<QLabel>(company, "lbRazao")->text(), QStringLiteral("Razão Social (Obrigatório)"));
}

void TestComplemento::firstFocus_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("focused"); // empty: none of the window's fields
    // eComp comes first in the group but already holds "018", so the first field that needs typing
    // is the bank.
    QTest::newRow("cheque: the bank, not the compensation code") << ";DadosCheque-0257;Valor-0060"
                                                                 << "eBanco";
    QTest::newRow("amount") << ";Valor-0060;CEP-0060"
                            << "eValor";
    QTest::newRow("postcode") << ";CEP-0060;Fone-0060"
                              << "eCEP";
    QTest::newRow("phone") << ";Fone-0060;e-Mail-0060"
                           << "eDDD";
    QTest::newRow("e-mail") << ";e-Mail-0060;Nascimento-0060"
                            << "eEmail";
    QTest::newRow("birth date") << ";Nascimento-0060;Nome-0060"
                                << "eNascimento";
    QTest::newRow("name") << ";Nome-0060;Score0-0060"
                          << "eRazao";
    QTest::newRow("score") << ";Score1-0060;X_Anvisa"
                           << "cbScore";
    // The focus must go to the first row that is visible. The switch of the ordinary partners
    // option, which stands above it, is hidden by this request.
    QTest::newRow("first option row shown") << ";XR_QuadroSocialRestr;X_Anvisa"
                                            << "swQuadroSocialRestr";
    QTest::newRow("empty request") << ""
                                   << "";
}

void TestComplemento::firstFocus() {
    QFETCH(QString, request);
    QFETCH(QString, focused);
    auto window = shown(request);
    if (focused.isEmpty()) {
        // A null focus widget is fine too, since qobject_cast gives null for null. Only an edit, a
        // combo box or a switch holding the focus counts as wrong.
        QWidget* focus = window->focusWidget();
        QVERIFY(!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QComboBox*>(focus) && !qobject_cast<TSwitch*>(focus));
        return;
    }
    // The wait allows for a focus that arrives only after the window has become active. Without it
    // the next line could dereference null.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

// The arithmetic is the cheque entry's; here each field must show what it gives for the window's own
// texts (the compensation code, the bank in eBanco) and nothing else may change.
void TestComplemento::leavingAChequeFieldShowsItsCompletion_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused"); // the digits refuse the number: reported, nothing else written
    // Bank 001 turns a remainder of 10 into "X": the branch's digit must get the bank of eBanco.
    QTest::newRow("branch") << "eAgencia"
                            << "6" << false;
    QTest::newRow("account") << "eConta"
                             << "123" << false;
    QTest::newRow("cheque number") << "eCheque"
                                   << "45" << false;
    QTest::newRow("branch with a letter from the host") << "eAgencia"
                                                        << "1B" << true;
    QTest::newRow("other fields are left alone") << "eQuantidade"
                                                 << "2" << false;
}

void TestComplemento::leavingAChequeFieldShowsItsCompletion() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    const QString comp = QStringLiteral("018");
    const QString bank = QStringLiteral("001");
    TestDb db;
    seedBanks(db);
    AlertRecorder alerts;
    auto window = shown(QStringLiteral(";DadosCheque-0257"), db.alias());
    // The focus starts in the bank field, so moving it to the tested field below already runs the
    // bank lookup. 001 is seeded and raises no alert, which keeps the alert count at the end down
    // to what the tested field causes.
    control<QLineEdit>(*window, "eBanco")->setText(bank);
    QLineEdit* target = edit(window.get(), field);
    target->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    target->setText(typed);
    leave(target, edit(window.get(), QStringLiteral("eData")));

    // All four check digits are in the map from the start, so a digit written by the wrong field
    // shows up as a difference. Leaving the account, for instance, may fill eC2 but must keep eDV,
    // eC1 and eC3 empty.
    QMap<QString, QString> expected{{field, typed}, {"eDV", ""}, {"eC1", ""}, {"eC2", ""}, {"eC3", ""}};
    if (field == QLatin1String("eAgencia")) {
        // The padding is expected even when the branch is refused; only the two digits stay empty
        // then. Both digits are worked out from the padded branch, not from what was typed.
        expected[field] = PadBranch(typed);
        if (!refused) {
            expected["eDV"] = BranchCheckDigit(expected[field], bank);
            expected["eC1"] = C1CheckDigit(comp, bank, expected[field]);
        }
    } else if (field == QLatin1String("eConta")) {
        expected[field] = PadAccount(typed);
        expected["eC2"] = C2CheckDigit(expected[field]);
    } else if (field == QLatin1String("eCheque")) {
        expected[field] = PadChequeNumber(typed);
        expected["eC3"] = C3CheckDigit(expected[field]);
    }
    QMap<QString, QString> seen;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        seen.insert(it.key(), edit(window.get(), it.key())->text());
    QCOMPARE(seen, expected);
    QCOMPARE(alerts.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    QVERIFY(window->isVisible());
}

void TestComplemento::bankLookup_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");   // eBanco after leaving
    QTest::addColumn<QString>("name");   // lbDescricaoBanco
    QTest::addColumn<bool>("rejected");  // alert shown and the focus back in eBanco
    QTest::newRow("registered") << "341"
                                << "341"
                                << "Itaú Unibanco S.A." << false;
    // The code is filled up to three places before the search. Looking for a plain "1" would find
    // nothing, since the table holds '001'.
    QTest::newRow("padded, then found") << "1"
                                        << "001"
                                        << "Banco do Brasil S.A." << false;
    // 000 has no row in the seeded table either, but it is let through without an alert, so an
    // operator without a bank code is not held in the field.
    QTest::newRow("empty becomes 000, accepted unregistered") << ""
                                                              << "000"
                                                              << "" << false;
    QTest::newRow("unregistered") << "999"
                                  << "999"
                                  << "" << true;
    // setText bypasses the digits-only typing that masksWhileTyping checks, so the lookup itself
    // has to cope with letters.
    QTest::newRow("letters") << "abc"
                             << "abc"
                             << "" << true;
}

void TestComplemento::bankLookup() {
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, rejected);
    TestDb db;
    seedBanks(db);
    AlertRecorder alerts;
    auto window = shown(QStringLiteral(";DadosCheque-0257"), db.alias());
    auto* bank = control<QLineEdit>(*window, "eBanco");
    auto* branch = control<QLineEdit>(*window, "eAgencia");
    auto* bankName = control<QLabel>(*window, "lbDescricaoBanco");
    // A name shown for an earlier code must not stay beside a new one.
    bankName->setText(QStringLiteral("anterior"));
    // The window must have settled its first focus before the test moves it; a late first focus
    // could otherwise undo the move to the branch.
    QTRY_COMPARE(QApplication::focusWidget(), bank);
    bank->setText(typed);
    leave(bank, branch);
    QCOMPARE(bank->text(), code);
    QCOMPARE(bankName->text(), name);
    if (rejected) {
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, kUnregistered);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        // The window gives the focus back through a zero timer, after the leave event is over, so
        // the check has to wait for it.
        QTRY_COMPARE(QApplication::focusWidget(), bank);
        // Going back into the bank field is no leaving of the branch: it stays as the operator left it.
        QCOMPARE(branch->text(), QString());
    } else {
        QVERIFY2(alerts.isEmpty(), qPrintable(alerts.isEmpty() ? QString() : alerts.last().message));
        // Waits for nothing to happen: the window moves the focus back to the bank only by a zero timer,
        // which this event loop run delivers; a slow machine cannot fail this.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), branch);
    }
}

void TestComplemento::bankLookupWithTheDatabaseDown() {
    TestDb db;
    // The alias points to a file that does not exist, inside the test database's own folder, so
    // the connection is bound to fail.
    WriteConnectionFile(QStringLiteral("FORADOAR"), QString(), db.dir() + QStringLiteral("/nao-existe.fdb"));
    AlertRecorder alerts;
    auto window = shown(QStringLiteral(";DadosCheque-0257"), QStringLiteral("FORADOAR"));
    control<QLineEdit>(*window, "eBanco")->setText(QStringLiteral("341"));
    leave(control<QLineEdit>(*window, "eBanco"), control<QLineEdit>(*window, "eAgencia"));
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    // A database that cannot be reached must not be reported as an unknown bank, or the operator
    // would go looking for a typing error.
    QVERIFY(alerts.last().message != kUnregistered);
    QVERIFY(!alerts.last().message.isEmpty());
    // The window stays usable: the operator types on and can still proceed.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::mouseClick(control<TClickRect>(*window, "Rectangle9"), Qt::LeftButton);
    QCOMPARE(window->result(), 1);
    // Called by the collection step, the failure travels to its caller instead.
    TFrmComplemento fresh(nullptr, QStringLiteral(";DadosCheque-0257"), QStringLiteral("FORADOAR"));
    // When the operator leaves the field, the failure ends in an alert, but a direct call lets the
    // ScpcError through. The bank is still empty in this window, so even the code that needs no
    // registration goes through the database.
    QVERIFY_THROWS_EXCEPTION(ScpcError, fresh.eBancoExit());
}

void TestComplemento::tabAndEnterCycle_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestComplemento::tabAndEnterCycle() {
    QFETCH(int, key);
    TestDb db;
    seedBanks(db);
    AlertRecorder alerts;
    auto window = shown(QStringLiteral(";DadosCheque-0257;Fone-0060"), db.alias());
    // The walk passes through the bank field and runs its lookup. An unregistered code would pull
    // the focus back and break the cycle.
    control<QLineEdit>(*window, "eBanco")->setText(QStringLiteral("341"));
    const auto walk = [&](const QString& start, const QStringList& expected) {
        edit(window.get(), start)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QStringList visited;
        // The number of key presses equals the number of expected stops, and each press goes to
        // whichever widget has the focus by then, so one wrong step shows in the rest of the list
        // as well.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QApplication::processEvents();
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, expected);
    };
    // The read-only digits are skipped. The last two stops prove that the cycle closes: from eData
    // back to eComp, then on to eBanco again.
    walk(QStringLiteral("eComp"),
         {"eBanco", "eAgencia", "eConta", "eCheque", "eQuantidade", "eData", "eComp", "eBanco"});
    // The phone group is a cycle of its own: eFone leads back to eDDD and not into the cheque
    // fields.
    walk(QStringLiteral("eDDD"), {"eFone", "eDDD", "eFone"});
    // The key itself never lands in a field nor answers the window.
    QVERIFY(window->isVisible());
    QVERIFY(!control<QLineEdit>(*window, "eData")->text().contains(u'\t'));
    QVERIFY(alerts.isEmpty());
}

void TestComplemento::masksWhileTyping_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("postcode") << "eCEP"
                              << "01310100"
                              << "01.310-100";
    QTest::newRow("cheque date") << "eData"
                                 << "10032024"
                                 << "10/03/2024";
    QTest::newRow("birth date") << "eNascimento"
                                << "01021980"
                                << "01/02/1980";
    // The date is complete with its last digit, and 31 February does not exist, so the field is
    // emptied instead of keeping an impossible date.
    QTest::newRow("birth date that does not exist") << "eNascimento"
                                                    << "31022020"
                                                    << "";
    // The last two digits are the cents and the comma moves as digits arrive: 15050 becomes
    // 150,50. From a thousand on, the point is added too.
    QTest::newRow("amount") << "eValor"
                            << "15050"
                            << "150,50";
    QTest::newRow("amount in thousands") << "eValor"
                                         << "123456"
                                         << "1.234,56";
    QTest::newRow("area code takes digits only") << "eDDD"
                                                 << "1a2"
                                                 << "12";
    QTest::newRow("phone with blank and hyphen") << "eFone"
                                                 << "3333-4444x"
                                                 << "3333-4444";
    QTest::newRow("bank code takes digits only") << "eBanco"
                                                 << "3a41"
                                                 << "341";
    QTest::newRow("e-mail takes anything") << "eEmail"
                                           << "ana@x.com"
                                           << "ana@x.com";
}

void TestComplemento::masksWhileTyping() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TFrmComplemento window(nullptr, kEverything, QStringLiteral("TESTE"));
    QLineEdit* target = edit(&window, field);
    // The keys go straight to the field, which is not left afterwards, so the text must be right
    // through typing alone and without any leave action.
    QTest::keyClicks(target, keys);
    QCOMPARE(target->text(), text);
}

void TestComplemento::eachWayOutGivesItsAnswer_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("answer");
    QTest::newRow("Prosseguir") << "Rectangle9" << 1;
    QTest::newRow("Retornar") << "Rectangle22" << 0;
    QTest::newRow("close icon") << "Image1" << 0;
}

void TestComplemento::eachWayOutGivesItsAnswer() {
    QFETCH(QString, control);
    QFETCH(int, answer);
    // Nothing is checked on the way out: a required name left empty does not hold the window.
    auto window = shown(QStringLiteral(";Razão-0060;Score0-0060"));
    // The result starts as the opposite of the expected answer. A button that merely hid the
    // window without setting a result would fail below.
    window->setResult(answer == 1 ? 0 : 1);
    // The local variable named control hides the helper template of that name, hence the direct
    // findChild.
    auto* target = window->findChild<QWidget*>(control);
    QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), answer);
    // Escape on a window that has already closed must not overwrite the answer. After "Prosseguir"
    // the 1 has to stay, although Escape stands for 0.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QCOMPARE(window->result(), answer);
}

// Ctrl+Enter is "Prosseguir" and Escape "Retornar" wherever the focus is, each doing exactly what the
// click does (a cheque field being typed is taken as it stands, as by the click); Enter alone answers
// nothing.
void TestComplemento::keysForTheButtons_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button"); // the button the key stands for; empty: none
    // Modifiers travel as plain int because the column is declared so, and are turned back into
    // Qt::KeyboardModifiers when the key is sent. Qt marks keypad keys with KeypadModifier, so the
    // window must accept Ctrl with and without it.
    const int ctrl = Qt::ControlModifier;
    const int keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;
    QTest::newRow("Ctrl+Enter in a cheque field") << "eAgencia" << int(Qt::Key_Return) << ctrl << "Rectangle9";
    QTest::newRow("keypad Ctrl+Enter in the amount") << "eValor" << int(Qt::Key_Enter) << keypadCtrl << "Rectangle9";
    QTest::newRow("Ctrl+Enter on the score list") << "cbScore" << int(Qt::Key_Return) << ctrl << "Rectangle9";
    QTest::newRow("Ctrl+Enter on a switch") << "swAnvisa" << int(Qt::Key_Return) << ctrl << "Rectangle9";
    QTest::newRow("Escape in a cheque field") << "eAgencia" << int(Qt::Key_Escape) << 0 << "Rectangle22";
    QTest::newRow("Escape in the name") << "eRazao" << int(Qt::Key_Escape) << 0 << "Rectangle22";
    QTest::newRow("Escape on the score list") << "cbScore" << int(Qt::Key_Escape) << 0 << "Rectangle22";
    QTest::newRow("Enter alone in the amount") << "eValor" << int(Qt::Key_Return) << 0 << "";
    QTest::newRow("keypad Enter alone on a switch") << "swAnvisa" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                                    << "";
}

void TestComplemento::keysForTheButtons() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    // The same start, then the key or the click; the window must end the same way.
    const auto run = [&](bool byKey) {
        auto window = shown(kEverything);
        // -1 is neither of the two answers, so an untouched result can be told from "Retornar",
        // which gives 0.
        window->setResult(-1);
        edit(window.get(), "eValor")->setText(QStringLiteral("12,50"));
        QWidget* target = window->findChild<QWidget*>(field);
        target->setFocus(Qt::MouseFocusReason);
        // The branch is left half typed with the focus still in it. Whether it is padded and gets
        // its digits on closing must not depend on using the key or the mouse, which is why
        // eAgencia, eDV and eC1 are in the returned list.
        if (field == u"eAgencia")
            QTest::keyClicks(target, QStringLiteral("12"));
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        else if (!button.isEmpty())
            QTest::mouseClick(window->findChild<QWidget*>(button), Qt::LeftButton);
        const ComplementFields f = window->Fields();
        return QStringList{QString::number(window->isVisible()), QString::number(window->result()), f.eAgencia,
                           f.eDV, f.eC1, f.eValor};
    };
    const QStringList byKey = run(true);
    // Equality alone is not enough: two runs in which nothing happened would also be equal. The
    // checks below therefore pin the result itself, and for Enter alone that the window is still
    // open.
    QCOMPARE(byKey, run(false));
    if (button.isEmpty())
        QCOMPARE(byKey.mid(0, 2), QStringList({"1", "-1"}));
    else
        QCOMPARE(byKey.at(1), button == u"Rectangle9" ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestComplemento::shortcutsAreInTheTooltips() {
    TFrmComplemento window(nullptr, kEverything, QStringLiteral("TESTE"));
    QCOMPARE(control<TClickRect>(window, "Rectangle9")->toolTip(), QStringLiteral("Prosseguir (Ctrl+Enter)"));
    QCOMPARE(control<TClickRect>(window, "Rectangle22")->toolTip(), QStringLiteral("Retornar (Esc)"));
}

void TestComplemento::factoryPrefillsShowsAndCopiesBack() {
    TestDb db;
    seedBanks(db);
    AlertRecorder alerts;
    // The window has to be installed before RunComplementWindow is called, since that call goes
    // through the workflow's interface and not through the class.
    InstallComplementoWindow();
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // The cheque text holds compensation code, bank, branch, its two digits, account, digit,
    // number, digit, amount and date, separated by semicolons. Bank 777 is not seeded, and the
    // amount 99,9 lacks a decimal on purpose for the checks below.
    ComplementWindowRequest request{QStringLiteral(";DadosCheque-0257;Fone-0060;Score1-0060;Score2-0060;X_Anvisa"),
                                    db.alias(), QStringLiteral("018;777;0001;1;2;0000000001;3;000001;4;99,9;01/01/2025")};
    ComplementData data;
    data.DDD = QStringLiteral("11");
    data.Fone = QStringLiteral("3333-4444");
    QStringList seen;
    // Stays -1 if the operator's part never runs, so that case cannot be mistaken for a window
    // that opened without alerts.
    int alertsBeforeShow = -1;
    // A QPointer turns null when its object is destroyed, which lets the last check see that the
    // window was not merely hidden.
    QPointer<TFrmComplemento> opened;
    // Must be in place before RunComplementWindow, which does not return until the window has been
    // answered.
    WhenModalUp<TFrmComplemento> operatorAtTheWindow([&](TFrmComplemento& window) {
        opened = &window;
        alertsBeforeShow = int(alerts.count());
        for (const char* name : {"eBanco", "eValor", "eDDD", "eData"})
            seen.append(control<QLineEdit>(window, name)->text());
        // The list holds "1. Score com 06 meses" and "3. Score com 18 meses", so index 1 is the
        // second item. The option copied back must be 3, the item's own number, neither the index
        // 1 nor the token's 2.
        control<QComboBox>(window, "cbScore")->setCurrentIndex(1);
        control<TSwitch>(window, "swAnvisa")->setChecked(true);
        control<QLineEdit>(window, "eBanco")->setText(QStringLiteral("341"));
        QTest::mouseClick(control<TClickRect>(window, "Rectangle9"), Qt::LeftButton);
    });
    QVERIFY(RunComplementWindow(&owner, request, data));
    QCOMPARE(operatorAtTheWindow.acted(), 1);
    // The host's unregistered bank was reported before the window showed, and the window still opened.
    QCOMPARE(alertsBeforeShow, 1);
    QCOMPARE(alerts.alerts().first().message, kUnregistered);
    QCOMPARE(seen, QStringList({"777", "99,90", "11", "01/01/2025"}));
    QCOMPARE(data.Banco, QStringLiteral("341"));
    QCOMPARE(data.ScoreOption, 3);
    QVERIFY(data.Anvisa);
    // The operator did not touch the phone, so the value that went in must come back unchanged
    // beside the edited ones.
    QCOMPARE(data.Fone, QStringLiteral("3333-4444"));
    QVERIFY2(opened.isNull(), "the window must be gone once the step is over");
}

QTEST_MAIN(TestComplemento)
#include "tst_complemento.moc"
