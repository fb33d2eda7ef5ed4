/*
 * Checks the main window at three levels: the bare layout that setupUi puts on a plain QWidget,
 * TClickRect and TSlidingPages on their own, and the whole TfrmSerasa. Controls are looked up by
 * object name, so the name test is the ground the others stand on. The icon tests send pointer
 * events through Hover and compare opacities, or pictures taken with Paint, before and after. None
 * of the tests calls FormCreate, so they see the window as its constructor leaves it. Each builds
 * its own widgets and can run alone.
 */
#include "Controls.h"
#include "htmlview/ReportView.h"
#include "views/ClickRect.h"
#include "views/SlidingPages.h"
#include "views/View.uSerasa.Ui.h"
#include "views/View.uSerasa.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

using namespace scpc;
using namespace scpc::test;

namespace {

// Sends the event straight to the widget, whatever the real pointer does and even if the window
// was never shown. sendEvent returns after the handler has run, so callers can check the effect at
// once.
void Hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Gives the widget's own pixels, transparency included. The image starts fully transparent and
// DrawChildren is passed without DrawWindowBackground; with the default flags the window
// background would be painted underneath and the alpha value would no longer be the widget's.
QImage Paint(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestMainFrame : public QObject {
    Q_OBJECT

private slots:
    void everyControlCarriesItsName();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two must be renamed together.
    void textsAreTheWindowsOwn_data();
    void textsAreTheWindowsOwn();
    void inputPageStartsReady();
    void clickRectPaintsWithItsOpacity();
    void clickRectClicksOnlyWhenEnabled();
    void slidingPagesSwitch();
    void frameIconsLightUpUnderThePointer();
    void disabledFrameIconsKeepTheirLook();
    void disabledFrameIconsDoNothing();
};

void TestMainFrame::everyControlCarriesItsName() {
    QWidget form;
    TfrmSerasaUi ui;
    ui.setupUi(&form);
    // Spelled exactly as the layout has them, "lyCabacalho" and "mmEspecficacao" included: tests
    // find controls by these strings, so a corrected spelling here has to be made in the layout
    // and in every lookup too.
    const char* const names[] = {"LGeral",
                                 "LMenuPrincipal",
                                 "TC_Principal",
                                 "TbItem_Modulos",
                                 "RecMascaraModulos",
                                 "LModulo_Principal",
                                 "lblUsuarioRazao",
                                 "Rec_Modulos",
                                 "lyCabacalho",
                                 "Rectangle6",
                                 "TabControl1",
                                 "tiPrincipal",
                                 "tiConclusao",
                                 "LPrincipal",
                                 "RecConteudoPrincipal",
                                 "RecIcones",
                                 "RectClose",
                                 "RectMinimize",
                                 "RecWeb",
                                 "WebBrowser1",
                                 "RecBotoes",
                                 "lbTipoDocumento",
                                 "rbCPF",
                                 "rbCNPJ",
                                 "Rect_Codigo",
                                 "eCPF",
                                 "lbConsultasDisponiveis",
                                 "Rectangle2",
                                 "cbConsultas",
                                 "ImgPesquisa",
                                 "lbConsulta",
                                 "lbEspecificacao",
                                 "mmEspecficacao",
                                 "rtSair",
                                 "rtConsultar",
                                 "Rectangle1",
                                 "Label1",
                                 "rtLiberar",
                                 "rtBloquear",
                                 "Label8",
                                 "mmEspecificacao2",
                                 "Rectangle11"};
    // Exactly one match is required: none means a lost control, and two would leave it open which
    // of them a lookup by name returns.
    for (const char* name : names)
        QVERIFY2(form.findChildren<QWidget*>(QLatin1String(name)).size() == 1, name);
    // The loop above accepts any QWidget under the right name; these lines also pin the type for
    // controls that are used through their own class.
    QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("eCPF")));
    QVERIFY(form.findChild<QComboBox*>(QStringLiteral("cbConsultas")));
    QVERIFY(form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1")));
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->count(), 2);
    // The order matters because pages are switched by index: 0 is the input page, 1 the decision
    // page.
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->widget(0), control<QWidget>(form, "tiPrincipal"));
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->widget(1), control<QWidget>(form, "tiConclusao"));
}

void TestMainFrame::textsAreTheWindowsOwn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("title") << "lbTituloConsulta" << QStringList{"Consulta SCPC"};
    QTest::newRow("operator notice") << "lbAvisoOperador"
                                     << QStringList{"A determinação do resultado da consulta é responsabilidade do "
                                                    "operador!"};
    QTest::newRow("confidential notice")
        << "lbAvisoConfidencial"
        << QStringList{"As informações das consultas são confidenciais e não devem ser compartilhadas com clientes."};
    QTest::newRow("document kind") << "lbTipoDocumento" << QStringList{"Tipo de Documento:"};
    QTest::newRow("CPF") << "rbCPF" << QStringList{"CPF"};
    QTest::newRow("CNPJ") << "rbCNPJ" << QStringList{"CNPJ"};
    QTest::newRow("types") << "lbConsultasDisponiveis" << QStringList{"Consultas Disponíveis:"};
    QTest::newRow("especificacao") << "lbEspecificacao" << QStringList{"Especificação da Consulta:"};
    QTest::newRow("especificacao 2") << "Label8" << QStringList{"Especificação da Consulta:"};
    QTest::newRow("decision title") << "Label1" << QStringList{"Determinação do Resultado da Consulta"};
    QTest::newRow("Sair") << "rtSair" << QStringList{"Sair"};
    QTest::newRow("Consultar") << "rtConsultar" << QStringList{"Consultar"};
    // The decision buttons carry two texts each, which is why the column is a list. The order
    // counts, as QCOMPARE compares the lists element by element.
    QTest::newRow("Liberar") << "rtLiberar" << QStringList{"Crédito Liberado", "Não Constam Ocorrências"};
    QTest::newRow("Bloquear") << "rtBloquear" << QStringList{"Crédito Bloqueado", "Constam Ocorrências"};
}

void TestMainFrame::textsAreTheWindowsOwn() {
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    QWidget form;
    TfrmSerasaUi ui;
    ui.setupUi(&form);
    // This local variable hides the control<>() helper within the function. The row gives only a
    // name, so the concrete type is found out by the casts below.
    QWidget* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    // Stays empty for a control that is neither label, radio button nor rectangle, so a row naming
    // another kind fails the comparison instead of passing unnoticed.
    QStringList shown;
    if (auto* label = qobject_cast<QLabel*>(control))
        shown = QStringList{label->text()};
    else if (auto* radio = qobject_cast<QRadioButton*>(control))
        shown = QStringList{radio->text()};
    else if (auto* rect = qobject_cast<TClickRect*>(control))
        shown = rect->texts();
    QCOMPARE(shown, texts);
}

void TestMainFrame::inputPageStartsReady() {
    QWidget form;
    TfrmSerasaUi ui;
    ui.setupUi(&form);
    form.show();
    // isVisible() is true only when all parents are shown too, so the page check below needs the
    // form on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(control<TSlidingPages>(form, "TabControl1")->ActiveIndex(), 0);
    QVERIFY(control<QWidget>(form, "tiPrincipal")->isVisible());
    QVERIFY(control<QRadioButton>(form, "rbCPF")->isChecked());
    QVERIFY(!control<QRadioButton>(form, "rbCNPJ")->isChecked());
    // A radio button reacts only to clicks on its indicator and text. Without a position
    // mouseClick would aim at the centre, which may be empty space in a wide button; 8 pixels from
    // the left edge stays near the indicator.
    QTest::mouseClick(control<QRadioButton>(form, "rbCNPJ"), Qt::LeftButton, {}, QPoint(8, control<QRadioButton>(form, "rbCNPJ")->height() / 2));
    QVERIFY(control<QRadioButton>(form, "rbCNPJ")->isChecked());
    QVERIFY2(!control<QRadioButton>(form, "rbCPF")->isChecked(), "the document kinds exclude each other");

    // 18 characters hold a formatted CNPJ (99.999.999/9999-99), the longer of the two kinds. The
    // placeholder shows the 14-character CPF pattern, in keeping with the kind that is checked at
    // the start.
    QCOMPARE(control<QLineEdit>(form, "eCPF")->maxLength(), 18);
    QCOMPARE(control<QLineEdit>(form, "eCPF")->placeholderText(), QStringLiteral("999.999.999-99"));
    QVERIFY(control<QPlainTextEdit>(form, "mmEspecficacao")->isReadOnly());
    QVERIFY(control<QPlainTextEdit>(form, "mmEspecificacao2")->isReadOnly());
    QCOMPARE(control<QWidget>(form, "LMenuPrincipal")->width(), 361);
    QCOMPARE(control<TClickRect>(form, "RectClose")->size(), QSize(31, 31));
    QCOMPARE(control<TClickRect>(form, "RectClose")->opacity(), 0.6);
    QCOMPARE(control<TClickRect>(form, "RectMinimize")->opacity(), 0.6);
    // The translucent panels must not swallow clicks meant for the controls above them.
    QVERIFY(control<TClickRect>(form, "Rectangle1")->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(control<TClickRect>(form, "Rectangle11")->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestMainFrame::clickRectPaintsWithItsOpacity() {
    TClickRect rect;
    rect.resize(20, 20);
    rect.setFill(QColor(200, 0, 0));
    rect.setOpacity(1.0);
    QCOMPARE(qAlpha(Paint(&rect).pixel(10, 10)), 255);
    rect.setOpacity(0.6);
    // 0.6 of 255 is 153; one step either way is allowed for rounding. The pixel is taken from the
    // middle of the 20 by 20 square, away from the edges.
    QVERIFY(qAbs(qAlpha(Paint(&rect).pixel(10, 10)) - 153) <= 1);
    QCOMPARE(rect.opacity(), 0.6);
}

void TestMainFrame::clickRectClicksOnlyWhenEnabled() {
    TClickRect rect;
    rect.resize(40, 40);
    rect.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rect));
    // Spies count only what is emitted after they are connected, so both exist before the first
    // click.
    QSignalSpy clicks(&rect, &TClickRect::clicked);
    QSignalSpy presses(&rect, &TClickRect::pressed);
    QTest::mouseClick(&rect, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(presses.size(), 1);
    // The signal carries the press position in screen coordinates, not in the rectangle's own.
    QCOMPARE(presses.first().first().toPoint(), rect.mapToGlobal(QPoint(10, 10)));

    // Pressed inside, released outside: no click.
    QTest::mousePress(&rect, Qt::LeftButton, {}, QPoint(10, 10));
    // The rectangle is 40 wide, so x = 60 lies outside it. The click count must stay at the 1 left
    // by the first click.
    QTest::mouseRelease(&rect, Qt::LeftButton, {}, QPoint(60, 10));
    QCOMPARE(clicks.size(), 1);

    rect.setEnabled(false);
    QSignalSpy entered(&rect, &TClickRect::mouseEntered);
    QTest::mouseClick(&rect, Qt::LeftButton, {}, QPoint(10, 10));
    Hover(&rect, true);
    // Still the single click from the beginning: neither the press on the disabled rectangle nor
    // the pointer entering it may emit anything.
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(entered.size(), 0);
}

void TestMainFrame::slidingPagesSwitch() {
    TSlidingPages pages;
    // Declared after the container so that they are destroyed before it. A parent widget deletes
    // the children it still has, and that must not happen to objects on the stack.
    QWidget first;
    QWidget second;
    pages.addWidget(&first);
    pages.addWidget(&second);

    // Hidden: at once.
    pages.SetActiveTab(1);
    QCOMPARE(pages.ActiveIndex(), 1);
    QCOMPARE(pages.currentWidget(), &second);
    // There is no page 7 among two, so the request is ignored and page 1 stays active.
    pages.SetActiveTab(7);
    QCOMPARE(pages.ActiveIndex(), 1);

    pages.resize(200, 100);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    pages.SetActiveTab(0);
    // The index changes as soon as the page is requested, while currentWidget() may follow only
    // when the slide ends. That is why this check is immediate and the next ones wait.
    QCOMPARE(pages.ActiveIndex(), 0);
    QTRY_COMPARE(pages.currentWidget(), &first);
    // Filling the whole container means that the slide has come to rest; a page still on its way
    // has an offset.
    QTRY_COMPARE(first.geometry(), pages.rect());
    QVERIFY(!second.isVisible());

    // A new page while a slide is under way: the first slide ends at once, the last request wins.
    pages.SetActiveTab(1);
    // No events are processed between the two calls, so the second one meets a slide that has only
    // just begun. The page asked for last must end up current and in place, with the other one
    // hidden again.
    pages.SetActiveTab(0);
    QCOMPARE(pages.ActiveIndex(), 0);
    QTRY_COMPARE(pages.currentWidget(), &first);
    QTRY_COMPARE(first.geometry(), pages.rect());
    QTRY_VERIFY(!second.isVisible());
}

void TestMainFrame::frameIconsLightUpUnderThePointer() {
    TfrmSerasa window;
    // The window is not shown here, which is enough because Hover needs no real pointer. Each icon
    // goes from 0.6 to 1.0 and back, read directly after the event, so the change has to be
    // immediate.
    for (TClickRect* icon : {control<TClickRect>(window, "RectClose"), control<TClickRect>(window, "RectMinimize")}) {
        QCOMPARE(icon->opacity(), 0.6);
        Hover(icon, true);
        QCOMPARE(icon->opacity(), 1.0);
        Hover(icon, false);
        QCOMPARE(icon->opacity(), 0.6);
    }
}

// On the decision page the icons are disabled and must look it, however often the pointer passes over
// them, until they answer again.
void TestMainFrame::disabledFrameIconsKeepTheirLook() {
    TfrmSerasa window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<TClickRect*> icons{control<TClickRect>(window, "RectClose"), control<TClickRect>(window, "RectMinimize")};
    // Taken before the pointer enters the close icon; a picture of a lit icon would spoil every
    // later comparison with the look at rest.
    QList<QImage> atRest;
    for (TClickRect* icon : icons)
        atRest << Paint(icon);
    // The pointer is over the close icon when the report arrives.
    Hover(icons.first(), true);
    window.SetCloseMinimiseEnabled(false);
    QList<QImage> disabled;
    for (TClickRect* icon : icons)
        disabled << Paint(icon);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < icons.size(); ++i) {
            // The close icon already has the pointer from before it was disabled, so its first
            // event here is a leave without another enter. After that each icon gets full enter
            // and leave pairs: the minimise icon in both passes, the close icon in the second.
            if (pass > 0 || i > 0)
                Hover(icons.at(i), true);
            Hover(icons.at(i), false);
            // Three separate demands: dimmer than the resting 0.6, the same picture as right after
            // disabling, and a picture that differs visibly from the one at rest.
            QVERIFY2(icons.at(i)->opacity() < 0.6, qPrintable(icons.at(i)->objectName()));
            QCOMPARE(Paint(icons.at(i)), disabled.at(i));
            QVERIFY(Paint(icons.at(i)) != atRest.at(i));
        }
    }
    window.SetCloseMinimiseEnabled(true);
    for (int i = 0; i < icons.size(); ++i) {
        // Once enabled, the icons must return to the exact picture at rest, with nothing left over
        // from the passes made while disabled, and then light up and fade as before.
        QCOMPARE(Paint(icons.at(i)), atRest.at(i));
        Hover(icons.at(i), true);
        QCOMPARE(icons.at(i)->opacity(), 1.0);
        Hover(icons.at(i), false);
        QCOMPARE(Paint(icons.at(i)), atRest.at(i));
    }
}

void TestMainFrame::disabledFrameIconsDoNothing() {
    TfrmSerasa window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // After a report the pipeline disables both icons: the window must stay where it is.
    control<TClickRect>(window, "RectClose")->setEnabled(false);
    control<TClickRect>(window, "RectMinimize")->setEnabled(false);
    // (15, 15) is the middle of an icon of 31 by 31 pixels.
    QTest::mouseClick(control<TClickRect>(window, "RectClose"), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseClick(control<TClickRect>(window, "RectMinimize"), Qt::LeftButton, {}, QPoint(15, 15));
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());

    // The counterpart to the checks above: the same click at the same spot does minimise the
    // window once the icon is enabled, so the earlier clicks had no effect because of the
    // disabling and not because they missed.
    control<TClickRect>(window, "RectMinimize")->setEnabled(true);
    QTest::mouseClick(control<TClickRect>(window, "RectMinimize"), Qt::LeftButton, {}, QPoint(15, 15));
    // Minimising goes through the window system and may take effect after the click returns, hence
    // the wait.
    QTRY_VERIFY(window.isMinimized());
}

// These tests create widgets, so the generated main() has to set up a QApplication; a main without
// a GUI would not do.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
