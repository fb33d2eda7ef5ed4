/*
 * Drives the alert window the way an operator meets it: which icon it shows, how its text and card
 * size behave, what closes it, and how it dims the window beneath. Most tests build TFrmAlert
 * directly and reach its parts by object name, so renaming "lblTexto", "Button1", "rctModal" or an
 * icon breaks them. One test goes through ShowAlert instead, which blocks until the window is
 * answered. The window deletes itself once closed, so alerts that a test closes are created with
 * new, while those on the stack are left unclosed and go with their scope.
 */
#include "AlertRecorder.h"
#include "Controls.h"
#include "ModalWindow.h"
#include "views/ClickRect.h"
#include "views/LottieIcon.h"
#include "views/View.Alert.h"
#include "workflow/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace scpc;
using scpc::test::control;
using scpc::test::WhenModalUp;

// No state is shared between the slots: each one builds its own owner and alert, so a test can be
// run alone or moved. A slot ending in _data supplies the rows for the slot of the same name.
class TestAlert : public QObject {
    Q_OBJECT

private slots:
    void iconFollowsKindExactly_data();
    void iconFollowsKindExactly();
    void messageIsShownUnchanged_data();
    void messageIsShownUnchanged();
    void longMessageIsReadWhole_data();
    void longMessageIsReadWhole();
    void closesOnEnterOrOk_data();
    void closesOnEnterOrOk();
    void otherKeysLeaveItOpen();
    void showAlertWaitsForTheOperatorAndFreesTheWindow();
    void iconAnimationsLoadAndDraw();
    void veilDimsWhatItCoversOpaquely_data();
    void veilDimsWhatItCoversOpaquely();
    void veilFollowsItsOwner();
};

void TestAlert::iconFollowsKindExactly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown"); // empty: no icon
    QTest::newRow("error") << "error"
                           << "error";
    QTest::newRow("success") << "success"
                             << "success";
    QTest::newRow("carregando") << "carregando"
                                << "carregando";
    // The kind is matched with its case, so "Error" picks nothing. An empty "shown" equals none of
    // the three icon names, which makes the test expect all three hidden.
    QTest::newRow("other case") << "Error"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

// Each row checks all three icons, not just the expected one: for "error" the comparison wants
// visible, hidden, hidden. The alert has to be shown first, because isVisible() is false for a
// child of a window that is not up.
void TestAlert::iconFollowsKindExactly() {
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    auto* alert = new TFrmAlert(nullptr, QStringLiteral("Mensagem"), kind);
    alert->show();
    for (const char* name : {"error", "success", "carregando"}) {
        auto* icon = alert->findChild<TLottieIcon*>(QLatin1String(name));
        QVERIFY2(icon, name);
        QCOMPARE(icon->isVisible(), shown == QLatin1String(name));
    }
    QVERIFY(alert->findChild<QLabel*>(QStringLiteral("lblTexto"))->isVisible());
    QVERIFY(alert->findChild<QPushButton*>(QStringLiteral("Button1"))->isVisible());
    // Closing also frees the alert, so there is no delete here.
    alert->close();
}

void TestAlert::messageIsShownUnchanged_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("accents") << "Banco não cadastrado!" << "Banco não cadastrado!";
    QTest::newRow("markup stays text") << "<b>Erro</b> & <i>falha</i> 100%" << "<b>Erro</b> & <i>falha</i> 100%";
    // 600 letters offer no place to wrap. The text must come back without inserted breaks, and the
    // card must still keep its designed size.
    QTest::newRow("one unbreakable word") << QString(600, QLatin1Char('x')) << QString(600, QLatin1Char('x'));
    // A lone CR and a CR LF pair each become one LF, giving three lines. Turning the pair into two
    // breaks would leave an empty line before "Fim".
    QTest::newRow("carriage returns break lines") << "Atenção!\rNão.\r\nFim" << "Atenção!\nNão.\nFim";
}

void TestAlert::messageIsShownUnchanged() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    TFrmAlert alert(nullptr, message, QStringLiteral("error"));
    auto* label = alert.findChild<QLabel*>(QStringLiteral("lblTexto"));
    QCOMPARE(label->text(), shown);
    // text() returns the raw string whatever the format, so the comparison above would pass even
    // if the label rendered the tags. Only the plain text format shows that "<b>" reaches the
    // operator as typed.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // A message that fits keeps the card at its designed size.
    alert.show();
    QCOMPARE(control<TClickRect>(alert, "rctModal")->size(), QSize(290, 272));
    QCOMPARE(alert.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Ok"));
}

// A message longer than the card holds makes the card taller, never wider, so it is read whole; it
// never grows past the window it covers.
void TestAlert::longMessageIsReadWhole_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("fits");
    QTest::newRow("repeat refusal")
        << QStringLiteral("Atenção!\r\rNão é permitido consultar o mesmo \"CPF/CNPJ:529.982.247-25\", para mesmo "
                          "código de consulta \"353 - Score Boa Vista Pessoa Física\" dentro do período de 1 hora !!!")
        << true;
    QTest::newRow("silent bureau")
        << QStringLiteral("O serviço XML de consulta em 'https://consulta.exemplo.com.br:8443/boavista/spcaxml' não "
                          "respondeu em 60 segundos. Tente novamente.")
        << true;
    // 200 lines cannot fit the tallest card allowed, so this row expects the text to be cut off
    // while the limits on the card still hold.
    QTest::newRow("taller than the owner") << QStringLiteral("linha\n").repeated(200) << false;
}

// The fixed owner size gives the height limit its meaning: with 729 pixels of owner, the card may
// grow from 272 up to 689.
void TestAlert::longMessageIsReadWhole() {
    QFETCH(QString, message);
    QFETCH(bool, fits);
    QWidget owner;
    owner.resize(1050, 729);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto* alert = new TFrmAlert(&owner, message, QStringLiteral("error"));
    alert->show();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    const auto* card = control<TClickRect>(*alert, "rctModal");
    const auto* button = control<QPushButton>(*alert, "Button1");
    QCOMPARE(card->width(), 290);
    QVERIFY2(card->height() > 272, qPrintable(QString::number(card->height())));
    QVERIFY(card->height() <= owner.height() - 40);
    const QLabel* label = control<QLabel>(*alert, "lblTexto");
    // heightForWidth() is the height the wrapped text needs at the label's actual width. Comparing
    // it with the height the label got tells whether the whole message can be read.
    QCOMPARE(label->heightForWidth(label->width()) <= label->height(), fits);
    QVERIFY(button->isVisible());
    // However long the message, the button must stay on the card, otherwise it would be out of the
    // operator's reach.
    QVERIFY(card->geometry().contains(button->mapTo(alert, button->rect().bottomRight())));
    alert->close();
}

void TestAlert::closesOnEnterOrOk_data() {
    QTest::addColumn<int>("key"); // 0: click "Ok"
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Ok") << 0;
}

// The QPointer turns null when the alert is destroyed, which lets the test look at it after the
// close without touching freed memory.
void TestAlert::closesOnEnterOrOk() {
    QFETCH(int, key);
    QPointer<TFrmAlert> alert = new TFrmAlert(nullptr, QStringLiteral("Mensagem"), QStringLiteral("error"));
    alert->show();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    if (key)
        QTest::keyClick(alert, Qt::Key(key));
    else
        QTest::mouseClick(control<QPushButton>(*alert, "Button1"), Qt::LeftButton);
    // The window must be gone from the screen at once, but its deletion may wait for the event
    // loop, which the retrying check below keeps running.
    QVERIFY(alert.isNull() || !alert->isVisible());
    QTRY_VERIFY(alert.isNull());
}

// Escape dismisses an ordinary QDialog and Space presses a focused QPushButton, so neither default
// may reach this window. The keys go to the same alert in turn, so any effect Tab has is still in
// place when F4 arrives.
void TestAlert::otherKeysLeaveItOpen() {
    QPointer<TFrmAlert> alert = new TFrmAlert(nullptr, QStringLiteral("Mensagem"), QStringLiteral("error"));
    alert->show();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_A, Qt::Key_Tab, Qt::Key_F4}) {
        QTest::keyClick(alert, key);
        // Waits for nothing to happen: a close the key asked for would be on its way by now (a deferred
        // delete is delivered by any event loop run), and a slow machine can only make this pass later.
        QTest::qWait(10);
        QVERIFY2(!alert.isNull() && alert->isVisible(), qPrintable(QKeySequence(key).toString()));
    }
    alert->close();
    QTRY_VERIFY(alert.isNull());
}

void TestAlert::showAlertWaitsForTheOperatorAndFreesTheWindow() {
    // Makes ShowAlert open the real window for the length of this test.
    const ScopedAlertPresenter window(AlertWindowPresenter());
    QWidget owner;
    owner.show();

    QList<QPointer<TFrmAlert>> seen;
    QList<QString> texts;
    // Plays the operator: first tries Escape, then confirms with Enter.
    QList<bool> ownedByOwner;
    QList<bool> stayedAfterEscape;
    // Runs while ShowAlert is still waiting. Whatever is to be checked is copied out before
    // Return, since the alert may not outlive that key; the QPointer in "seen" is kept to prove
    // exactly that.
    const auto answer = [&](TFrmAlert& alert) {
        // Only record here and always answer with Enter: a failed check must not leave the dialog open.
        seen.append(&alert);
        texts.append(control<QLabel>(alert, "lblTexto")->text());
        ownedByOwner.append(alert.parentWidget() == &owner);
        QTest::keyClick(&alert, Qt::Key_Escape);
        stayedAfterEscape.append(alert.isVisible());
        QTest::keyClick(&alert, Qt::Key_Return);
    };
    for (const QString& message : {QStringLiteral("primeira"), QStringLiteral("segunda")}) {
        // Must exist before ShowAlert is called, because that call does not return until somebody
        // answers the alert. It is made anew for each message, so acted() counts one alert only.
        const WhenModalUp<TFrmAlert> operatorAtTheAlert(answer);
        ShowAlert(&owner, message, AlertKind::Error);
        QCOMPARE(operatorAtTheAlert.acted(), 1);
        // A plain check, not a retrying one: no event loop runs between the return and this line,
        // so the deletion has to be finished inside ShowAlert.
        QVERIFY2(seen.last().isNull(), "the alert must be gone once ShowAlert returns");
    }
    QCOMPARE(texts, QList<QString>({QStringLiteral("primeira"), QStringLiteral("segunda")}));
    QCOMPARE(ownedByOwner, QList<bool>({true, true}));
    QCOMPARE(stayedAfterEscape, QList<bool>({true, true}));

    {
        // A recorder takes over and gives the window back when it goes.
        test::AlertRecorder recorder;
        // No operator is needed here, as the recorder takes the alert without a window to answer.
        // The enum value reaches it as the text "success".
        ShowAlert(&owner, QStringLiteral("gravada"), AlertKind::Success);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last().message, QStringLiteral("gravada"));
        QCOMPARE(recorder.last().kind, QStringLiteral("success"));
    }
    // The recorder is gone by now, so this third alert needs an operator again; acted() being 1
    // proves that the window presenter is back.
    const WhenModalUp<TFrmAlert> operatorAtTheAlert(answer);
    ShowAlert(&owner, QStringLiteral("terceira"), AlertKind::Error);
    QCOMPARE(operatorAtTheAlert.acted(), 1);
    QCOMPARE(texts.last(), QStringLiteral("terceira"));
}

void TestAlert::iconAnimationsLoadAndDraw() {
    for (const char* name : {"error", "success", "carregando"}) {
        TLottieIcon icon(QStringLiteral(":/lottie/%1.json").arg(QLatin1String(name)));
        QVERIFY2(icon.isLoaded(), name);
        QVERIFY2(icon.frameCount() > 10, name);
        icon.resize(125, 125);
        icon.show();
        // Far enough into every animation that its shapes have appeared.
        QTRY_VERIFY(icon.currentFrame() >= 20);
        QImage frame(icon.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise fill the
        // image and make every pixel count as drawn.
        icon.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        int drawn = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                drawn += qAlpha(frame.pixel(x, y)) > 0 ? 1 : 0;
        // More than a fiftieth of the picture must be painted: of 125 x 125 = 15625 pixels, over
        // 312.
        QVERIFY2(drawn > frame.width() * frame.height() / 50, name);
    }
}

// Without a window manager the main window fills the screen a moment after it shows; an alert already up
// must then cover the filled window, not the spot where the window first stood.
void TestAlert::veilFollowsItsOwner() {
    QWidget owner;
    owner.setGeometry(150, 20, 640, 480);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    TFrmAlert alert(&owner, QStringLiteral("Mensagem"), QStringLiteral("error"));
    // The alert takes its owner's rectangle on construction, before it is shown. The later change
    // alters both position and size, so following just one of them fails.
    QCOMPARE(alert.geometry(), owner.geometry());
    alert.show();
    owner.setGeometry(0, 0, 900, 700);
    QTRY_COMPARE(alert.geometry(), owner.geometry());
}

void TestAlert::veilDimsWhatItCoversOpaquely_data() {
    QTest::addColumn<bool>("overDialog"); // the owner is a dialog whose window is translucent around a panel
    QTest::newRow("over the main window") << false;
    QTest::newRow("over a translucent dialog") << true;
}

void TestAlert::veilDimsWhatItCoversOpaquely() {
    QFETCH(bool, overDialog);
    const QColor ownerColour(40, 160, 220);
    QWidget mainWindow;
    mainWindow.setGeometry(30, 40, 640, 480);
    mainWindow.setAutoFillBackground(true);
    QPalette palette = mainWindow.palette();
    palette.setColor(QPalette::Window, ownerColour);
    mainWindow.setPalette(palette);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    // A dialog drawn like the overlay windows: transparent except for a small panel at its corner.
    QDialog dialog(&mainWindow, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    QWidget panel(&dialog);
    panel.setGeometry(0, 0, 60, 60);
    panel.setAutoFillBackground(true);
    QPalette white = panel.palette();
    white.setColor(QPalette::Window, Qt::white);
    panel.setPalette(white);
    QWidget* owner = &mainWindow;
    if (overDialog) {
        dialog.setGeometry(mainWindow.geometry());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The owner handed over is the 60 x 60 panel, not a window. The alert must still cover the
        // whole 640 x 480 area.
        owner = &panel;
    }

    TFrmAlert alert(owner, QStringLiteral("Mensagem"), QStringLiteral("error"));
    QCOMPARE(alert.geometry(), mainWindow.geometry());
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    const QImage seen = alert.grab().toImage();
    // Expected colour under the veil: 40, 160, 220 becomes 32, 128, 176, and white becomes 204 in
    // each channel. The tolerance of 2 below absorbs rounding.
    const auto dimmed = [](const QColor& colour) {
        return QColor(qRound(colour.red() * 0.8), qRound(colour.green() * 0.8), qRound(colour.blue() * 0.8));
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    // Away from the card: what lies behind, one fifth darker, and no see-through pixel.
    const QColor farCorner = seen.pixelColor(seen.width() - 5, seen.height() - 5);
    // In the dialog row this corner lies outside the panel, where the dialog is transparent, so
    // the main window's colour must show through both layers.
    QCOMPARE(farCorner.alpha(), 255);
    QVERIFY2(near(farCorner, dimmed(ownerColour)), qPrintable(farCorner.name()));
    // Point (10, 10) falls inside the panel when the dialog is up, so white is expected there, and
    // the main window's colour otherwise.
    const QColor nearCorner = seen.pixelColor(10, 10);
    const QColor underNearCorner = overDialog ? QColor(Qt::white) : ownerColour;
    QVERIFY2(near(nearCorner, dimmed(underNearCorner)), qPrintable(nearCorner.name()));
    // The card stays white at its centre.
    QCOMPARE(seen.pixelColor(control<TClickRect>(alert, "rctModal")->geometry().center() + QPoint(0, 100)),
             QColor(Qt::white));
}

QTEST_MAIN(TestAlert)
#include "tst_alert.moc"
