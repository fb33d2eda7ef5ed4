// The decision confirmation window: which block shows, its card, and the answer of each way out.
#include "Controls.h"
#include "ModalWindow.h"
#include "views/ClickRect.h"
#include "views/View.Confirmar.h"
#include "workflow/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace scpc;
using namespace scpc::test;

namespace {

// A label counts only if isVisible() is true, which in Qt also needs its parents to be shown. The
// labels of a hidden block therefore drop out, although findChildren() finds them.
QStringList visibleTexts(QWidget* area) {
    QStringList texts;
    for (QLabel* label : area->findChildren<QLabel*>())
        if (label->isVisible())
            texts.append(label->text());
    return texts;
}

} // namespace

// The tests drive TFrmConfirmar as an operator would, with clicks and keys, and read the answer
// from result(): 1 for confirmed, 0 for going back. The last test goes through
// RunDecisionConfirmation instead, which turns the answer into a bool.
class TestConfirmar : public QObject {
    Q_OBJECT

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void openActive(TFrmConfirmar& window);

private slots:
    void showsTheBlockOfTheDecision_data();
    void showsTheBlockOfTheDecision();
    void eachWayOutGivesItsAnswer_data();
    void eachWayOutGivesItsAnswer();
    void enterNeverAnswers();
    void tabThenSpaceAnswers_data();
    void tabThenSpaceAnswers();
    void escapeGoesBack_data();
    void escapeGoesBack();
    void shortcutsAreInTheTooltips();
    void factoryShowsAFreshWindowAndReturnsTheAnswer();
};

void TestConfirmar::showsTheBlockOfTheDecision_data() {
    QTest::addColumn<QString>("wOpcoes");
    QTest::addColumn<bool>("liberado");
    QTest::addColumn<bool>("bloqueado");
    // Only the exact words pick a block. "liberado" in lower case and the single letter "L" must
    // show neither, so a decision the window does not recognise is not presented as a release or a
    // refusal.
    QTest::newRow("released") << "Liberado" << true << false;
    QTest::newRow("blocked") << "Bloqueado" << false << true;
    QTest::newRow("other case") << "liberado" << false << false;
    QTest::newRow("letter only") << "L" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestConfirmar::showsTheBlockOfTheDecision() {
    QFETCH(QString, wOpcoes);
    QFETCH(bool, liberado);
    QFETCH(bool, bloqueado);
    // The window takes its size from the owner, so the owner has to be on screen at a known size
    // first.
    QWidget owner;
    owner.resize(1000, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TFrmConfirmar window(&owner, wOpcoes);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* lyLiberado = window.findChild<QWidget*>(QStringLiteral("lyLiberado"));
    auto* lyBloqueado = window.findChild<QWidget*>(QStringLiteral("lyBloqueado"));
    // findChild() gives null for a name that is not there, so both pointers are checked before
    // they are used.
    QVERIFY(lyLiberado && lyBloqueado);
    QCOMPARE(lyLiberado->isVisible(), liberado);
    QCOMPARE(lyBloqueado->isVisible(), bloqueado);
    QCOMPARE(visibleTexts(&window).contains(QStringLiteral("Crédito Liberado")), liberado);
    QCOMPARE(visibleTexts(&window).contains(QStringLiteral("Crédito Bloqueado")), bloqueado);

    auto* card = window.findChild<QWidget*>(QStringLiteral("rctModal"));
    QCOMPARE(card->size(), QSize(361, 398));
    // The card sits in the middle of what it covers, and the veil covers the owner's window.
    QCOMPARE(window.size(), owner.size());
    // QRect::center() rounds down. A card 361 wide at x 319 in a window 1000 wide spans 319 to
    // 679, whose centre is 499, the same as for 0 to 999.
    QCOMPARE(card->geometry().center(), window.rect().center());
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("Rectangle1"))->geometry(), window.rect());

    // The bars and the warnings keep their place whatever the decision.
    for (const char* name : {"lySair", "lyTitulo", "lyMensagem", "lyBotao"})
        QVERIFY2(window.findChild<QWidget*>(QLatin1String(name))->isVisible(), name);
    // geometry() is in the coordinates of the bar's parent and is compared with the card's own
    // rectangle: the bar has to end on the card's last pixel row, 397 for a height of 398.
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("lyBotao"))->geometry().bottom(), card->rect().bottom());
    const QStringList texts = visibleTexts(&window);
    QVERIFY(texts.contains(QStringLiteral("Determinação do Operador")));
    QVERIFY(texts.contains(QStringLiteral("A determinação do resultado da consulta é responsabilidade do operador!")));
    QVERIFY(texts.contains(QStringLiteral(
        "As informações das consultas são confidenciais e não devem ser compartilhadas com clientes.")));
    // The whole list is compared, so a second text on either button would fail as well.
    QCOMPARE(window.findChild<TClickRect*>(QStringLiteral("Rectangle22"))->texts(), QStringList{"Retornar"});
    QCOMPARE(window.findChild<TClickRect*>(QStringLiteral("Rectangle9"))->texts(), QStringList{"Confirmar"});
}

void TestConfirmar::eachWayOutGivesItsAnswer_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("answer");
    QTest::newRow("Confirmar") << "Rectangle9" << 1;
    QTest::newRow("Retornar") << "Rectangle22" << 0;
    QTest::newRow("close icon") << "Image1" << 0;
}

void TestConfirmar::eachWayOutGivesItsAnswer() {
    QFETCH(QString, control);
    QFETCH(int, answer);
    // The answer must depend on the way out alone, so each control is tried with both decisions.
    for (const QString& decision : {QStringLiteral("Liberado"), QStringLiteral("Bloqueado")}) {
        TFrmConfirmar window(nullptr, decision);
        // The caller's starting answer is "back"; anything but "Confirmar" must leave it there.
        window.setResult(answer == 1 ? 0 : 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* target = window.findChild<QWidget*>(control);
        QVERIFY(target);
        QVERIFY(target->isVisible());
        QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        // The result was set beforehand to the opposite of the expected one, 0 for "Confirmar" and
        // 1 for the others. A way out that hid the window without writing its answer would fail
        // here.
        QCOMPARE(window.result(), answer);
    }
}

// The keys reach whatever has the focus, as the operator's keyboard (or scanner) sends them.
void TestConfirmar::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // focusWidget() is null while no window of the application is active, so openActive() has to
    // come before the first press.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Keyboard tests need more than a visible window: Qt gives the focus to a widget only in the
// active window. The window is shown, made active and then waited for, in that order.
void TestConfirmar::openActive(TFrmConfirmar& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The caret's blink and the like out of the pictures of the buttons.
    QApplication::setCursorFlashTime(0);
}

// A scanner ends every reading with Enter: wherever the focus is, Enter answers nothing.
void TestConfirmar::enterNeverAnswers() {
    TFrmConfirmar window(nullptr, QStringLiteral("Liberado"));
    window.setResult(0);
    openActive(window);
    // The window opens with the focus on itself and on neither button, so a key pressed straight
    // away has no button to land on.
    QCOMPARE(QApplication::focusWidget(), &window);
    const QList<QWidget*> stops{&window, window.findChild<QWidget*>(QStringLiteral("Rectangle22")),
                                window.findChild<QWidget*>(QStringLiteral("Rectangle9"))};
    for (QWidget* stop : stops) {
        stop->setFocus(Qt::TabFocusReason);
        // This proves that the stop accepted the focus. Otherwise the keys below would go to the
        // previous stop and the check would pass without testing this one.
        QCOMPARE(QApplication::focusWidget(), stop);
        press(Qt::Key_Return);
        // The keypad's Enter is a key code of its own in Qt, apart from Return, so both are tried,
        // and Return with Ctrl too.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY2(window.isVisible(), qPrintable(stop->objectName()));
    }
    // 0 is also the starting result, so this rules out a silent confirmation, while the visibility
    // check in the loop rules out closing.
    QCOMPARE(window.result(), 0);
    // Nor does Space while no button has been chosen.
    window.setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Space);
    QVERIFY(window.isVisible());
}

// Tab walks "Retornar" and "Confirmar" (Shift+Tab backwards), the one with the focus shows it, and Space
// presses it.
void TestConfirmar::tabThenSpaceAnswers_data() {
    // The focus starts on the window, outside the cycle of the two buttons. {1, 1, 1} goes to
    // Rectangle22, Rectangle9 and Rectangle22 again, while {-1} enters from the far end and lands
    // on Rectangle9.
    QTest::addColumn<QList<int>>("tabs"); // 1 Tab, -1 Shift+Tab
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("answer");
    QTest::newRow("Tab: Retornar") << QList<int>{1} << "Rectangle22" << 0;
    QTest::newRow("Tab Tab: Confirmar") << QList<int>{1, 1} << "Rectangle9" << 1;
    QTest::newRow("round again: Retornar") << QList<int>{1, 1, 1} << "Rectangle22" << 0;
    QTest::newRow("Shift+Tab: Confirmar") << QList<int>{-1} << "Rectangle9" << 1;
    QTest::newRow("Tab Tab Shift+Tab: Retornar") << QList<int>{1, 1, -1} << "Rectangle22" << 0;
}

void TestConfirmar::tabThenSpaceAnswers() {
    QFETCH(QList<int>, tabs);
    QFETCH(QString, focused);
    QFETCH(int, answer);
    TFrmConfirmar window(nullptr, QStringLiteral("Bloqueado"));
    // Starting from the opposite answer makes Space write the expected one, even where that is 0.
    window.setResult(answer == 1 ? 0 : 1);
    openActive(window);
    const QStringList names{"Rectangle22", "Rectangle9"};
    // The pictures must be taken before the first Tab, while neither button has the focus. They
    // are the reference for deciding later whether a button shows that it is focused.
    QHash<QString, QImage> unfocused;
    for (const QString& name : names)
        unfocused[name] = window.findChild<QWidget*>(name)->grab().toImage();
    for (int tab : tabs)
        press(Qt::Key_Tab, tab < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    for (const QString& name : names) {
        // Any pixel that differs from the earlier picture counts as a mark. The focused button has
        // to differ and the other one has to look exactly as it did before.
        const bool marked = window.findChild<QWidget*>(name)->grab().toImage() != unfocused.value(name);
        QVERIFY2(marked == (name == focused), qPrintable(name));
    }
    press(Qt::Key_Space);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), answer);
}

void TestConfirmar::escapeGoesBack_data() {
    QTest::addColumn<QString>("focused"); // empty: the window itself, as it opens
    QTest::newRow("as it opens") << "";
    QTest::newRow("on Confirmar") << "Rectangle9";
}

void TestConfirmar::escapeGoesBack() {
    QFETCH(QString, focused);
    TFrmConfirmar window(nullptr, QStringLiteral("Liberado"));
    // Escape has to write 0 over this 1, not merely close the window.
    window.setResult(1);
    openActive(window);
    // The empty name leaves the focus where openActive() put it, on the window itself.
    if (!focused.isEmpty())
        window.findChild<QWidget*>(focused)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), 0);
}

void TestConfirmar::shortcutsAreInTheTooltips() {
    // The window is not shown here, so the tooltips have to be in place once it is constructed.
    TFrmConfirmar window(nullptr, QStringLiteral("Liberado"));
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("Rectangle22"))->toolTip().contains(QStringLiteral("Esc")));
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("Rectangle9"))->toolTip().contains(QStringLiteral("Espaço")));
}

void TestConfirmar::factoryShowsAFreshWindowAndReturnsTheAnswer() {
    // This has to run before RunDecisionConfirmation(), which is expected to open a TFrmConfirmar.
    InstallConfirmarWindow();
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // Back from "Liberado", then confirm "Bloqueado": each request gets its own window and block.
    QList<QPointer<TFrmConfirmar>> windows;
    QStringList blocks;
    // Builds the operator's action for one button. The block is noted before the click, because
    // the click closes the window and nothing in it would be visible afterwards. The button's name
    // is kept as a bare pointer, which holds because the callers pass string literals.
    const auto answerWith = [&](const char* button) {
        return [&windows, &blocks, button](TFrmConfirmar& window) {
            windows.append(&window);
            const bool liberado = window.findChild<QWidget*>(QStringLiteral("lyLiberado"))->isVisible();
            blocks.append(liberado ? QStringLiteral("L") : QStringLiteral("B"));
            QTest::mouseClick(control<QWidget>(window, button), Qt::LeftButton);
        };
    };
    {
        // The helper must exist before the call below, which does not return until the window has
        // been answered. Its scope ends before the next request, so each helper deals with one
        // window and acted() must be 1.
        const WhenModalUp<TFrmConfirmar> operatorAtTheWindow(answerWith("Rectangle22"));
        QCOMPARE(RunDecisionConfirmation(&owner, QStringLiteral("Liberado")), false);
        QCOMPARE(operatorAtTheWindow.acted(), 1);
    }
    {
        const WhenModalUp<TFrmConfirmar> operatorAtTheWindow(answerWith("Rectangle9"));
        QCOMPARE(RunDecisionConfirmation(&owner, QStringLiteral("Bloqueado")), true);
        QCOMPARE(operatorAtTheWindow.acted(), 1);
    }

    // "L" then "B" shows that the second request did not get the first one's block back.
    QCOMPARE(blocks, QStringList({"L", "B"}));
    QCOMPARE(windows.size(), 2);
    // A QPointer turns null when its object is destroyed, so this tells a destroyed window from
    // one that is only hidden.
    for (const auto& window : windows)
        QVERIFY2(window.isNull(), "the window must be gone once the answer is back");
}

QTEST_MAIN(TestConfirmar)
#include "tst_confirmar.moc"
