// The main window without a mouse: Enter consults, Tab walks every control with a visible mark, the
// rectangle buttons answer Space and Enter, and the type list stays out of the document field's way.
#include "AlertRecorder.h"
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.uSerasa.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// The arguments in the order FormCreate takes them: the third entry is the alias of the test's own
// database, the fourth the document number. With the default the document field starts empty,
// which the typing test and the "deve ser informado" alert both depend on.
QStringList launch(const TestDb& db, const QString& document = {}) {
    return {"1", "5", db.alias(), document, "Consulta", "1"};
}

// Shown, active and with the keyboard, as on the store's screen.
void showActive(TfrmSerasa& form) {
    // Keyboard focus belongs to the active window, so a window that is merely visible would leave
    // focusWidget() null and the focus checks meaningless. Call this after FormCreate and before
    // any setFocus().
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// An empty name stands for "nothing has the focus", so a focus lost on the way shows up in a
// compared list instead of ending the run on a null pointer.
QString focusedName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

} // namespace

// Each test, and each data row, builds its own TestDb and form, so no run sees another's rows or
// focus. The database is declared first and therefore outlives the form that uses it.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void enterInTheDocumentFieldConsults_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("digits");
        // The two numbers differ only in the last digit. For the first ten digits, 5299822472, the
        // weighted sum is 347, and 3470 mod 11 is 5: a final 5 is valid, a final 6 is not. An
        // empty message means that no alert may appear.
        QTest::newRow("valid CPF") << "52998224725" << "" << "52998224725";
        QTest::newRow("wrong check digit") << "52998224726" << "CPF Inválido" << "";
    }
    void enterInTheDocumentFieldConsults() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        showActive(form);
        auto* eCPF = control<QLineEdit>(form, "eCPF");
        eCPF->setFocus();
        QTest::keyClicks(eCPF, typed);
        // Created after the typing and before Enter, so what it records belongs to that key press.
        // The checks below do not wait: the alert must have been raised by the time keyClick
        // returns.
        AlertRecorder alerts;
        ScriptedComplement complement(false);
        QTest::keyClick(eCPF, Qt::Key_Return);
        // Compares both ways: the valid number must raise no alert and the wrong one must raise at
        // least one, which also makes last() usable in the next check.
        QCOMPARE(alerts.isEmpty(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(alerts.last().message, message);
        // The digits are read from the run itself and not from the field, where a refused number
        // may still be standing.
        QTEST(form.Run().DocumentDigits, "digits");
    }

    void tabWalksEveryControlInReadingOrder() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        showActive(form);
        control<QRadioButton>(form, "rbCPF")->setFocus();
        QStringList walked{focusedName()};
        // Ends when the newest name already occurs earlier in the list. Starting with rbCPF, seven
        // Tabs reach WebBrowser1 and the eighth comes back to rbCPF, which makes nine names. The
        // limit of 12 stops a chain that never closes.
        for (int i = 0; i < 12 && !walked.mid(0, walked.size() - 1).contains(walked.last()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusedName();
        }
        // The decision page is not shown: its buttons are not on the way.
        const QStringList expected{"rbCPF",      "eCPF",   "cbConsultas", "ImgPesquisa", "mmEspecficacao",
                                   "rtSair",     "rtConsultar", "WebBrowser1"};
        // rbCNPJ is missing on purpose: within an exclusive group of radio buttons Tab stops only
        // at the checked one. The next line checks that the walk closes; value() gives an empty
        // string if the list is too short, so that fails as a comparison.
        QCOMPARE(walked.mid(0, expected.size()), expected);
        QCOMPARE(walked.value(expected.size()), QStringLiteral("rbCPF"));
    }

    // Space or Enter on a rectangle button does what its click does.
    void rectangleButtonsAnswerTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void rectangleButtonsAnswerTheKeyboard() {
        QFETCH(int, key);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        showActive(form);
        AlertRecorder alerts;
        auto* consultar = control<TClickRect>(form, "rtConsultar");
        consultar->setFocus();
        QTest::keyClick(consultar, Qt::Key(key));
        // The form was launched without a document, so consulting ends at this alert. Exactly one
        // is expected: a key that fired the button on both press and release would give two.
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, QStringLiteral("O CPF/CNPJ deve ser informado"));

        auto* sair = control<TClickRect>(form, "rtSair");
        sair->setFocus();
        QTest::keyClick(sair, Qt::Key(key));
        // Waits, since the window need not be gone yet when the key event returns. The query after
        // it checks that leaving by keyboard also marks the row as processed.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(
            db.scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                .toString(),
            QStringLiteral("S"));
    }

    // Every focus stop looks different with the focus than without it: the stop itself, or the white
    // box around it.
    void everyStopShowsAFocusMark_data() {
        // "stop" is the control that takes the focus, "marked" the widget whose picture must
        // change. They differ where the surrounding box carries the mark, as Rect_Codigo does for
        // eCPF.
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("marked");
        QTest::newRow("CPF kind") << "rbCPF" << "rbCPF";
        QTest::newRow("document") << "eCPF" << "Rect_Codigo";
        QTest::newRow("type list") << "cbConsultas" << "Rectangle2";
        QTest::newRow("catalogue icon") << "ImgPesquisa" << "ImgPesquisa";
        QTest::newRow("type details memo") << "mmEspecficacao" << "RectEspecificacao";
        QTest::newRow("Sair") << "rtSair" << "rtSair";
        QTest::newRow("Consultar") << "rtConsultar" << "rtConsultar";
        QTest::newRow("report") << "WebBrowser1" << "RecWeb";
    }
    void everyStopShowsAFocusMark() {
        QFETCH(QString, stop);
        QFETCH(QString, marked);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        showActive(form);
        auto* stopWidget = control<QWidget>(form, qPrintable(stop));
        auto* markedWidget = control<QWidget>(form, qPrintable(marked));
        // The focus somewhere else first, and the caret's blink out of the picture.
        QApplication::setCursorFlashTime(0);
        // A control cannot lose the focus to itself, so the rbCPF row uses rbCNPJ as the other
        // place and the remaining rows use rbCPF.
        control<QRadioButton>(form, stop == u"rbCPF" ? "rbCNPJ" : "rbCPF")->setFocus();
        QTRY_VERIFY(!stopWidget->hasFocus());
        const QImage without = markedWidget->grab().toImage();
        // The reason travels with the focus event, so a control that draws its mark only for
        // keyboard focus is checked as if Tab had reached it.
        stopWidget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(stopWidget->hasFocus());
        QTRY_VERIFY(markedWidget->grab().toImage() != without);
    }

    void typeListEllipsisAndPopUpBelowTheDocument() {
        TestDb db;
        // Has to run before FormCreate, so that the form reads the long description. It goes to
        // every type of the persons' list, so whichever one is chosen at the start is too long for
        // the box.
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_descricao = 'CONSULTA COMPLETA COM SCORE, "
                               "RESTRICOES FINANCEIRAS E CHEQUES SEM FUNDOS' "
                               "where str_fisico_juridico = 'F'"));
        TfrmSerasa form;
        form.FormCreate(launch(db));
        showActive(form);
        auto* list = control<QComboBox>(form, "cbConsultas");
        auto* box = control<QWidget>(form, "Rectangle2");
        // The long description does not widen the list beyond its white box.
        QVERIFY2(list->geometry().right() <= box->width(), qPrintable(QString::number(list->width())));
        QCOMPARE(list->view()->textElideMode(), Qt::ElideRight);

        list->showPopup();
        // The view sits inside a separate top-level window while the list is open; that window,
        // not the view, is what could cover the document field.
        QWidget* popUp = list->view()->window();
        QTRY_VERIFY(popUp->isVisible());
        // The pop-up and the form are different windows, so their rectangles can be compared only
        // in screen coordinates.
        const QRect popUpArea(popUp->mapToGlobal(QPoint(0, 0)), popUp->size());
        const QWidget* document = control<QWidget>(form, "Rect_Codigo");
        const QRect documentArea(document->mapToGlobal(QPoint(0, 0)), document->size());
        QVERIFY(popUpArea.width() >= list->width());
        QVERIFY2(!popUpArea.intersects(documentArea), "the list covers the document field");
        // Cut in the box, every name is whole in the pop-up, and whole in its item's tooltip and, for the
        // chosen one, the box's.
        QAbstractItemView* view = list->view();
        // Keeps the loop below from passing on an empty list, and index 1 has to exist for the
        // last check.
        QVERIFY(list->count() > 1);
        for (int i = 0; i < list->count(); ++i) {
            const QModelIndex item = list->model()->index(i, 0);
            QVERIFY2(view->viewport()->width() >= view->sizeHintForIndex(item).width(),
                     qPrintable(QStringLiteral("%1 < %2 for %3")
                                    .arg(view->viewport()->width())
                                    .arg(view->sizeHintForIndex(item).width())
                                    .arg(list->itemText(i))));
            QCOMPARE(item.data(Qt::ToolTipRole).toString(), list->itemText(i));
        }
        // Makes sure the chosen name really is cut in the box; with a name that fits, this test
        // would say nothing about long ones.
        QVERIFY(QFontMetrics(list->font()).horizontalAdvance(list->currentText()) > list->width());
        QCOMPARE(list->toolTip(), list->currentText());
        list->hidePopup();
        list->setCurrentIndex(1);
        QCOMPARE(list->toolTip(), list->itemText(1));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
