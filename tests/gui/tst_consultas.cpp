// The catalogue window on a copy of the database: its rows, the default type, the tariffs and failures.
#include "AlertRecorder.h"
#include "Controls.h"
#include "ModalWindow.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.Alert.h"
#include "dao/DAO.Catalogue.h"
#include "views/View.Consultas.h"
#include "views/View.uSerasa.h"
#include "workflow/CatalogueRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {

// A database copy, the "F" list read from it and the window over that list, shown and active.
struct Opened {
    // The arrange step runs before the list is read, so its changes to the rows reach both the
    // list and the window. Changes made to the database later do not pass through this reading.
    explicit Opened(const std::function<void(TestDb&)>& arrange = {}, const QString& wOpcoes = QStringLiteral("CPF")) {
        if (arrange)
            arrange(db);
        list = ListQueryTypes(CataloguePersonKind(wOpcoes), db.alias());
        open(wOpcoes);
    }
    // Also called by a test to open a second window over the same list and database after the
    // first one has closed, which is why the owner is shown only if it is not visible yet.
    void open(const QString& wOpcoes = QStringLiteral("CPF")) {
        // Over a window on screen, as the main window opens it.
        if (!owner.isVisible()) {
            owner.resize(1050, 729);
            owner.show();
        }
        form = new TFrmConsultas(&owner, wOpcoes, db.alias(), list);
        form->show();
        QApplication::setActiveWindow(form);
        // The outcome is kept for the test to check, since a QVERIFY here would leave only this
        // function and not the test.
        activeOk = QTest::qWaitForWindowActive(form);
    }
    // The pointer is null if the window has already closed and deleted itself, and deleting null
    // does nothing. Otherwise the window goes first, before the list and the database it works on.
    ~Opened() { delete form.data(); }

    // The controls are named after their column and the row's code, "Col1_353" for the box of 353.
    // The result is null if the code has no row.
    QCheckBox* box(const QString& code) const { return form->findChild<QCheckBox*>(QStringLiteral("Col1_") + code); }
    // Columns 2 and 3 are the code and the description, both read-only. Columns 4, 5 and 6 are
    // n_tarifa, n_tarifa_adicional and n_tarifa_score.
    QLineEdit* edit(int column, const QString& code) const {
        return form->findChild<QLineEdit*>(QStringLiteral("Col%1_").arg(column) + code);
    }
    // Reads the stored flag, "S" or "N", from the database itself, so a test can compare it with
    // what the list and the boxes say.
    QString padrao(const QString& kind, const QString& code) const {
        return db
            .scalar(QStringLiteral("select str_padrao from tbl_tarifa_consulta_scpc where str_fisico_juridico = "
                                   "'%1' and str_codigo_scpc = '%2'")
                        .arg(kind, code))
            .toString();
    }
    // The three tariffs of a row in the database, as "#0.00" texts.
    QStringList tariffs(const QString& kind, const QString& code) const {
        // The texts have a decimal comma and no thousands separator: 1500 gives "1500,00", whereas
        // the edit shows "1.500,00". The order is that of columns 4, 5 and 6.
        QStringList result;
        for (const char* column : {"n_tarifa", "n_tarifa_adicional", "n_tarifa_score"})
            result << TariffText(db.scalar(QStringLiteral("select %1 from tbl_tarifa_consulta_scpc where "
                                                          "str_fisico_juridico = '%2' and str_codigo_scpc = '%3'")
                                               .arg(QLatin1String(column), kind, code))
                                     .toDouble());
        return result;
    }
    // The codes whose box is ticked on screen, in list order. Together with defaultsInList() and
    // padrao() it shows whether the screen, the list and the database agree on the default.
    QStringList ticked() const {
        QStringList codes;
        for (const QueryType& row : list.Rows()) {
            if (box(row.str_codigo_scpc) && box(row.str_codigo_scpc)->isChecked())
                codes << row.str_codigo_scpc;
        }
        return codes;
    }
    // The same question put to the list in memory. More than one code can come back, as nothing
    // here assumes a single default.
    QStringList defaultsInList() const {
        QStringList codes;
        for (const QueryType& row : list.Rows()) {
            if (row.str_padrao)
                codes << row.str_codigo_scpc;
        }
        return codes;
    }
    // From now on every connection goes to a database that does not exist: any write is an error.
    void loseDatabase() const { WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb")); }
    // Tab is sent to the control itself, so the focus moves on and the control goes through its
    // normal exit, where the window saves the row.
    void leave(QWidget* from) const {
        from->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(from, Qt::Key_Tab);
    }

    // Members are built in this order and destroyed in reverse, so the database is there before
    // the list is read from it and outlives the other members.
    TestDb db;
    QueryTypeList list;
    QWidget owner;
    QPointer<TFrmConsultas> form;
    bool activeOk = false;
};

// Packs the code, flag and tariff of the company rows into one string, so that comparing two such
// strings shows any change to those values. The inner select fixes the order; without it two equal
// tables could give different strings.
QString companyDefaults(const TestDb& db) {
    return db
        .scalar(QStringLiteral("select list(str_codigo_scpc || str_padrao || n_tarifa, ',') from "
                               "(select * from tbl_tarifa_consulta_scpc where str_fisico_juridico = 'J' "
                               "order by str_codigo_scpc)"))
        .toString();
}

} // namespace

// Except for the main window's test, each test starts from its own Opened, hence a fresh database
// copy. They work through the real controls and then compare up to three places that must agree:
// the screen, the list in memory and the database.
class TestConsultas : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheListWithTheirControls() {
        Opened w;
        QVERIFY(w.activeOk);
        QCOMPARE(control<QLabel>(*w.form, "lbTitulo")->text(), QStringLiteral("Definir Consulta SCPC Padrão - CPF"));
        QCOMPARE(control<TClickRect>(*w.form, "rctModal")->width(), 702);
        QCOMPARE(control<TClickRect>(*w.form, "rctModal")->height(), 554);
        QList<int> headerWidths;
        for (int i = 1; i <= 6; ++i)
            headerWidths << w.form->findChild<TClickRect*>(QStringLiteral("lbCabecalho%1").arg(i))->width();
        QCOMPARE(headerWidths, QList<int>({49, 79, 249, 89, 89, 89}));

        // Starting at -1 lets the first row sit at 0. From there each row must lie strictly below
        // the one before, so the order on screen is that of the list.
        int previousY = -1;
        for (const QueryType& row : w.list.Rows()) {
            const QString& c = row.str_codigo_scpc;
            auto* ly = w.form->findChild<QWidget*>(QStringLiteral("ly_") + c);
            QVERIFY2(ly && ly->y() > previousY, qPrintable(c));
            previousY = ly->y();
            QCOMPARE(w.box(c)->isChecked(), row.str_padrao);
            QCOMPARE(w.edit(2, c)->text(), c);
            QCOMPARE(w.edit(3, c)->text(), row.str_descricao);
            // The code and the description can take the focus and be copied from, but not edited.
            QVERIFY(w.edit(2, c)->isReadOnly() && w.edit(3, c)->isReadOnly());
            QVERIFY(w.edit(4, c)->alignment() & Qt::AlignRight);
        }
        QCOMPARE(w.edit(4, "353")->text(), QStringLiteral("4,90"));
        QCOMPARE(w.edit(6, "353")->text(), QStringLiteral("2,00"));

        // The first row's box has the focus, its row is grey and its details text is shown.
        QCOMPARE(QApplication::focusWidget(), w.box("353"));
        QCOMPARE(control<QLabel>(*w.form, "lbEspecificacao")->text(),
                 QStringLiteral("Especificação da Consulta - 353"));
        QCOMPARE(control<QPlainTextEdit>(*w.form, "mmEspecificacao2")->toPlainText(),
                 w.list.Row(0).m_conteudo_consulta);
        // The current code comes from the row with the focus, here the first one.
        QCOMPARE(w.form->CodigoAtual(), QStringLiteral("353"));
    }

    void tabAndEnterWalkTheEditableControls() {
        Opened w;
        QVERIFY(w.activeOk);
        // Tab passes the code and the description by; Enter moves on like Tab from the box and the tariffs.
        const QList<QPair<Qt::Key, QString>> walk{{Qt::Key_Tab, "Col4_353"},
                                                  {Qt::Key_Return, "Col5_353"},
                                                  {Qt::Key_Enter, "Col6_353"},
                                                  {Qt::Key_Return, "Col1_100"},
                                                  {Qt::Key_Return, "Col4_100"}};
        for (const auto& [key, expected] : walk) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected);
        }
        // Only the row with the focus is grey, and the details text follows it.
        auto* rt100 = w.form->findChild<TClickRect*>("rt_100");
        auto* rt353 = w.form->findChild<TClickRect*>("rt_353");
        // The point (4, 4) lies near the corner of the row's rectangle, so the colour read there
        // is the row's background.
        QCOMPARE(rt100->grab().toImage().pixelColor(4, 4), QColor(0xF6, 0xF6, 0xF6));
        QCOMPARE(rt353->grab().toImage().pixelColor(4, 4), QColor(Qt::white));
        QCOMPARE(control<QLabel>(*w.form, "lbEspecificacao")->text(),
                 QStringLiteral("Especificação da Consulta - 100"));
        QCOMPARE(control<QPlainTextEdit>(*w.form, "mmEspecificacao2")->toPlainText(),
                 w.list.Row(1).m_conteudo_consulta);
        // Enter pressed in the read-only code edit does not move the focus.
        w.edit(2, "100")->setFocus(Qt::MouseFocusReason);
        // The code edit is reached with the mouse only, since Tab passes it by. It must keep the
        // focus on Enter, unlike the tariff edits.
        QTest::keyClick(w.edit(2, "100"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.edit(2, "100"));
    }

    void choosingAnotherDefault() {
        Opened w;
        QVERIFY(w.activeOk);
        // Taken before the click, to be compared once the default of the other kind has changed.
        const QString companiesBefore = companyDefaults(w.db);
        AlertRecorder alerts;
        QTest::mouseClick(w.box("205"), Qt::LeftButton);
        QVERIFY(alerts.isEmpty());
        // One click has to change three places alike: the old tick goes and the new one stays on
        // screen, the list carries a single default, and the database has "N" for 353 and "S" for
        // 205.
        QCOMPARE(w.ticked(), QStringList{"205"});
        QCOMPARE(w.defaultsInList(), QStringList{"205"});
        QCOMPARE(w.padrao("F", "353"), QStringLiteral("N"));
        QCOMPARE(w.padrao("F", "205"), QStringLiteral("S"));
        QCOMPARE(w.form->CodigoPadrao(), QStringLiteral("205"));
        // The companies' rows, "222" among them, are another kind and stay as they were.
        QCOMPARE(companyDefaults(w.db), companiesBefore);

        // Clicking the new default again is refused and it stays ticked.
        QTest::mouseClick(w.box("205"), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, QStringLiteral("A consulta 205, já está marcada como padrão."));
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        // A click on a QCheckBox switches it by itself, so after the refusal the window has to put
        // the tick back.
        QCOMPARE(w.ticked(), QStringList{"205"});
        QCOMPARE(w.padrao("F", "205"), QStringLiteral("S"));
    }

    void clickingTheDefaultRightAfterOpeningWritesNothing() {
        Opened w;
        QVERIFY(w.activeOk);
        w.loseDatabase(); // a write would now show a database error instead of the expected alert
        AlertRecorder alerts;
        // Space switches a focused QCheckBox just as a click does, so this covers the keyboard's
        // way to the same refusal. It is the first action after opening, so the window must know
        // the default from the list and not from an earlier choice.
        QTest::keyClick(w.box("353"), Qt::Key_Space);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, QStringLiteral("A consulta 353, já está marcada como padrão."));
        QCOMPARE(w.ticked(), QStringList{"353"});
    }

    void aListWithoutDefault() {
        // The update has no condition, so the company rows lose their default too.
        Opened w([](TestDb& db) { db.exec("update tbl_tarifa_consulta_scpc set str_padrao = 'N'"); });
        QVERIFY(w.activeOk);
        QCOMPARE(w.ticked(), QStringList());
        // Without any "S" row the known default is empty. The choice below must then work although
        // there is no old default to clear.
        QCOMPARE(w.form->CodigoPadrao(), QString());
        AlertRecorder alerts;
        QTest::mouseClick(w.box("222"), Qt::LeftButton);
        QVERIFY(alerts.isEmpty());
        QCOMPARE(w.ticked(), QStringList{"222"});
        QCOMPARE(w.padrao("F", "222"), QStringLiteral("S"));
    }

    void twoDefaultsInTheDatabase() {
        // The later "S" row is the default the window knows; the earlier one can be chosen and clears it.
        Opened w([](TestDb& db) {
            db.exec("update tbl_tarifa_consulta_scpc set str_padrao = 'S' where str_fisico_juridico = 'F' and "
                    "str_codigo_scpc = '205'");
        });
        // Both rows carry "S", and the window keeps the last one it meets in the list.
        QCOMPARE(w.form->CodigoPadrao(), QStringLiteral("353"));
        AlertRecorder alerts;
        // 205 is already "S" in the database but is not the default the window knows, so the click
        // is accepted instead of being refused as a repeat.
        QTest::mouseClick(w.box("205"), Qt::LeftButton);
        QVERIFY(alerts.isEmpty());
        QCOMPARE(w.ticked(), QStringList{"205"});
        QCOMPARE(w.padrao("F", "353"), QStringLiteral("N"));
    }

    void leavingATariffEdit_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alert"); // empty: none; else a part of the alert's message
        QTest::addColumn<QStringList>("stored");
        // The stored tariffs of 205 as the copy comes. The rows that expect an alert must find
        // these three unchanged.
        const QStringList before{"2,20", "0,00", "1,10"};
        QTest::newRow("changed tariff") << 4 << "3,75"
                                        << "" << QStringList{"3,75", "0,00", "1,10"};
        // The dot is a thousands separator here: "1.500,00" must be stored as 1500 and not as 1.5.
        QTest::newRow("a thousand and more, as the mask writes it") << 5 << "1.500,00"
                                                                    << "" << QStringList{"2,20", "1500,00", "1,10"};
        QTest::newRow("negative") << 6 << "-1,00"
                                  << "O valor da tarifa é inválido!!!" << before;
        QTest::newRow("letters") << 4 << "dois reais"
                                 << "\"dois reais\" não é um número válido" << before;
    }
    void leavingATariffEdit() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, alert);
        Opened w;
        QVERIFY(w.activeOk);
        AlertRecorder alerts;
        QLineEdit* edit = w.edit(column, "205");
        edit->setFocus(Qt::MouseFocusReason);
        // setText() does not count as typing, so the text gets in unmasked. That is how letters
        // and a minus sign can reach the check made on leaving; typed letters would vanish, as
        // typingIsMaskedAndSaved() shows.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTEST(w.tariffs("F", "205"), "stored");
        // The list in memory has to hold the same three values as the database, both after a save
        // and after a refusal.
        const QueryType& row = *FindQueryType(w.list, "205");
        QTEST(
            QStringList({TariffText(row.n_tarifa), TariffText(row.n_tarifa_adicional), TariffText(row.n_tarifa_score)}),
            "stored");
        if (alert.isEmpty()) {
            QVERIFY(alerts.isEmpty());
        } else {
            // Exactly one alert: a refused text must not be reported twice as the focus moves.
            QCOMPARE(alerts.count(), 1);
            QVERIFY2(alerts.last().message.contains(alert), qPrintable(alerts.last().message));
            QCOMPARE(alerts.last().kind, QStringLiteral("error"));
            // The operator's text stays to be put right.
            QCOMPARE(edit->text(), text);
        }
    }

    void leavingUnchangedTariffsWritesNothing() {
        Opened w;
        QVERIFY(w.activeOk);
        // With the database gone, any attempt to write would raise an alert, so the absence of
        // alerts proves that no write was tried.
        w.loseDatabase();
        AlertRecorder alerts;
        // The code and description edits are included because leaving them saves the row as well.
        for (int column = 2; column <= 6; ++column)
            w.leave(w.edit(column, "205"));
        QVERIFY(alerts.isEmpty());
    }

    void typingIsMaskedAndSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        // The mask reads the digits as cents: "1500" becomes 15,00 and "150000" becomes 1.500,00.
        // In "1a2b5" only 1, 2 and 5 count, which gives 1,25.
        QTest::newRow("cents") << "1500"
                               << "15,00"
                               << "15,00";
        QTest::newRow("a thousand and more") << "150000"
                                             << "1.500,00"
                                             << "1500,00";
        QTest::newRow("letters vanish") << "1a2b5"
                                        << "1,25"
                                        << "1,25";
    }
    void typingIsMaskedAndSaved() {
        QFETCH(QString, typed);
        Opened w;
        QVERIFY(w.activeOk);
        AlertRecorder alerts;
        QLineEdit* edit = w.edit(4, "100");
        edit->setFocus(Qt::MouseFocusReason);
        // The old text has to go first, or the typed digits would be added to those already there.
        edit->clear();
        // The keys are sent one by one, so the text is masked after each of them and the final
        // text depends on every step in between.
        QTest::keyClicks(edit, typed);
        QTEST(edit->text(), "shown");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(alerts.isEmpty());
        // The first of the three tariffs is the one shown in column 4.
        QTEST(w.tariffs("F", "100").value(0), "stored");
    }

    void leavingTheCodeOrDescriptionSaves_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("code") << 2;
        QTest::newRow("description") << 3;
    }
    void leavingTheCodeOrDescriptionSaves() {
        QFETCH(int, column);
        Opened w;
        QVERIFY(w.activeOk);
        AlertRecorder alerts;
        // The text is put in without giving that edit the focus, so it has no exit of its own that
        // could save it.
        w.edit(6, "222")->setText(QStringLiteral("0,80"));
        w.edit(column, "222")->setFocus(Qt::MouseFocusReason);
        // Leaving the code or the description saves the whole row: the score typed in column 6 is
        // stored, and the other two tariffs keep their 3,50 and 0,00.
        w.box("100")->setFocus(Qt::MouseFocusReason);
        QVERIFY(alerts.isEmpty());
        QCOMPARE(w.tariffs("F", "222"), QStringList({"3,50", "0,00", "0,80"}));
    }

    // "Retornar", the close icon and Escape are the same way out.
    void closingSavesTheTariffBeingTyped_data() {
        QTest::addColumn<QString>("wayOut"); // a control to click, or "Escape"
        QTest::newRow("Retornar") << "Rectangle22";
        QTest::newRow("close icon") << "Image1";
        QTest::newRow("Escape") << "Escape";
    }
    void closingSavesTheTariffBeingTyped() {
        QFETCH(QString, wayOut);
        // The window is passed in at each call because the test closes one and opens another.
        // Escape goes to whatever has the focus, while the other two ways are clicks.
        const auto leaveBy = [&wayOut](TFrmConsultas* form) {
            if (wayOut == u"Escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(form->findChild<TClickRect*>(wayOut), Qt::LeftButton);
        };
        Opened w;
        QVERIFY(w.activeOk);
        AlertRecorder alerts;
        QLineEdit* edit = w.edit(4, "101");
        edit->setFocus(Qt::MouseFocusReason);
        edit->setText(QStringLiteral("2,00"));
        leaveBy(w.form);
        // Read straight after leaving, so the save must be done as part of closing.
        QCOMPARE(w.tariffs("F", "101").value(0), QStringLiteral("2,00"));
        QVERIFY(alerts.isEmpty());
        // The window does not disappear within the click itself. QTRY_VERIFY lets events run until
        // the pointer turns null or the time is up.
        QTRY_VERIFY(!w.form);

        // A text that cannot be saved keeps the window open instead of being dropped.
        w.open();
        QVERIFY(w.activeOk);
        QLineEdit* bad = w.edit(4, "101");
        bad->setFocus(Qt::MouseFocusReason);
        bad->setText(QStringLiteral("-3,00"));
        leaveBy(w.form);
        // The pointer is tested first, as a window that had deleted itself could not be asked
        // whether it is visible.
        QVERIFY(w.form && w.form->isVisible());
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, kTariffInvalidMessage);

        // With the focus on a row's box, nothing is pending and the window closes.
        w.edit(4, "101")->setText(QStringLiteral("1,00"));
        // Moving to the box leaves the edit, whose text is valid again, so the row is saved
        // without a new alert and the count stays at 1.
        w.box("353")->setFocus(Qt::MouseFocusReason);
        leaveBy(w.form);
        QTRY_VERIFY(!w.form);
        QCOMPARE(alerts.count(), 1);
    }

    void databaseDown_data() {
        QTest::addColumn<bool>("defaultChoice");
        QTest::newRow("choosing the default") << true;
        QTest::newRow("saving tariffs") << false;
    }
    void databaseDown() {
        QFETCH(bool, defaultChoice);
        Opened w;
        QVERIFY(w.activeOk);
        // The window has already read its list, so only the write meets the missing database.
        w.loseDatabase();
        AlertRecorder alerts;
        if (defaultChoice) {
            QTest::mouseClick(w.box("205"), Qt::LeftButton);
        } else {
            // This goes the whole way of a normal save: the text is valid and different from the
            // stored one, so the write is attempted.
            w.edit(4, "205")->setText(QStringLiteral("9,99"));
            w.leave(w.edit(4, "205"));
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        // The message must name both the row concerned and the database file that could not be
        // reached.
        QVERIFY2(alerts.last().message.contains("205") && alerts.last().message.contains("sumiu.fdb"),
                 qPrintable(alerts.last().message));
        // The list, the boxes and the edits show what the database still holds.
        QCOMPARE(w.defaultsInList(), QStringList{"353"});
        QCOMPARE(w.ticked(), QStringList{"353"});
        QCOMPARE(w.form->CodigoPadrao(), QStringLiteral("353"));
        QCOMPARE(FindQueryType(w.list, "205")->n_tarifa, 2.2);
        // A failed write puts the stored tariff back in the edit. That differs from an invalid
        // text, which stays for the operator to correct; see leavingATariffEdit().
        QCOMPARE(w.edit(4, "205")->text(), QStringLiteral("2,20"));
    }

    void aWriteRefusedHalfWayLeavesListAndDatabaseAlike() {
        // The database takes the "N" for 353 and then refuses the "S" for 205.
        Opened w([](TestDb& db) {
            // The exception has to exist before the trigger that raises it can be created.
            db.exec("create exception e_recusa 'marcacao recusada'");
            db.exec("create trigger t_recusa for tbl_tarifa_consulta_scpc before update as begin "
                    "if (new.str_codigo_scpc = '205' and new.str_padrao = 'S') then exception e_recusa; end");
        });
        QVERIFY(w.activeOk);
        AlertRecorder alerts;
        QTest::mouseClick(w.box("205"), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        // The "N" for 353 stays although the next write was refused, so the database is left
        // without a default for persons. The list, the boxes and the known default must all show
        // that state and not go back to 353.
        QCOMPARE(w.padrao("F", "353"), QStringLiteral("N"));
        QCOMPARE(w.padrao("F", "205"), QStringLiteral("N"));
        QCOMPARE(w.defaultsInList(), QStringList());
        QCOMPARE(w.ticked(), QStringList());
        QCOMPARE(w.form->CodigoPadrao(), QString());
    }

    // The card is dragged by its top bar within the veil, never out of it, and stays where it was put when
    // the owner's window changes size.
    void draggingTheBarMovesTheCardWithinTheVeil() {
        Opened w;
        QVERIFY(w.activeOk);
        auto* card = control<TClickRect>(*w.form, "rctModal");
        auto* bar = control<TClickRect>(*w.form, "lySair");
        const QPoint centred = card->pos();
        // The halves are rounded down. In a window of 1050 by 729 the card starts at (174, 87),
        // since 175 / 2 gives 87.
        QCOMPARE(centred, QPoint((w.form->width() - 702) / 2, (w.form->height() - 554) / 2));
        // The bar moves along with the card, so a point given in the window's coordinates has to
        // be mapped to the bar anew for each move. A point mapped once would drift by as much as
        // the card has moved.
        const auto to = [&](const QPoint& inWindow) { QTest::mouseMove(bar, bar->mapFrom(w.form.data(), inWindow)); };
        // The point held by the mouse, 100 to the right of the card's corner and 10 below it. It
        // must lie on the bar, and the card is expected to keep this distance from the pointer.
        const QPoint grab = centred + QPoint(100, 10);
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFrom(w.form.data(), grab));
        to(grab + QPoint(-40, -30));
        QCOMPARE(card->pos(), centred + QPoint(-40, -30));
        // Far beyond the top left the card stops at (0, 0), with no part of it leaving the veil.
        to(grab - QPoint(5000, 5000));
        QCOMPARE(card->pos(), QPoint(0, 0));
        // The offset counts from the point first grabbed, so the earlier stop at the other corner
        // must not have shifted the card against the pointer.
        to(grab + QPoint(5000, 5000));
        // The largest position that keeps the whole card inside: (348, 175) in a window of 1050 by
        // 729.
        const QPoint farCorner(w.form->width() - 702, w.form->height() - 554);
        QCOMPARE(card->pos(), farCorner);
        // Released where the pointer would be if it still held the same point of the card, so
        // letting go asks for no further move.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFrom(w.form.data(), farCorner + QPoint(100, 10)));

        w.owner.resize(1200, 800);
        // The window follows its owner's size through events, so the test waits for it before it
        // looks at the card.
        QTRY_COMPARE(w.form->size(), QSize(1200, 800));
        // A card that was centred again would now be at (249, 123), so this tells staying put from
        // centring.
        QCOMPARE(card->pos(), farCorner);
        QCOMPARE(control<TClickRect>(*w.form, "Rectangle1")->geometry(), w.form->rect());
    }

    void emptyCatalogue() {
        // Rows with str_marcado at 'N' stay in the table but are left out of the list, which is
        // enough to make it empty.
        Opened w([](TestDb& db) { db.exec("update tbl_tarifa_consulta_scpc set str_marcado = 'N'"); }, "CNPJ");
        QVERIFY(control<QLabel>(*w.form, "lbVazio")->isVisible());
        QCOMPARE(control<QLabel>(*w.form, "lbVazio")->text(), QStringLiteral("Nenhuma consulta cadastrada para CNPJ."));
        QCOMPARE(control<QLabel>(*w.form, "lbTitulo")->text(), QStringLiteral("Definir Consulta SCPC Padrão - CNPJ"));
        QCOMPARE(control<TClickRect>(*w.form, "rctModal")->width(), 702);
        QVERIFY(w.form->findChildren<QCheckBox*>().isEmpty());
        // With no row there is no edit or box to leave, and the way out must work all the same.
        QTest::mouseClick(control<TClickRect>(*w.form, "Rectangle22"), Qt::LeftButton);
        QTRY_VERIFY(!w.form);
    }

    void oddCodesAndLongTexts() {
        Opened w([](TestDb& db) {
            for (const char* code : {"22", "7A"})
                db.exec(QStringLiteral("insert into tbl_tarifa_consulta_scpc (str_fisico_juridico, str_codigo_scpc, "
                                       "str_descricao, n_tarifa) values ('F', '%1', 'Código estranho', 1)")
                            .arg(QLatin1String(code)));
        });
        QVERIFY(w.activeOk);
        // findChildren() compares the whole name, so "Col1_22" does not also find "Col1_222". A
        // count of 1 therefore means that each odd code has a box of its own.
        for (const QString code : {"22", "7A", "353"})
            QCOMPARE(w.form->findChildren<QCheckBox*>(QStringLiteral("Col1_") + code).size(), 1);
        AlertRecorder alerts;
        // "22" would be written as "022": it is refused instead of reaching another row or none.
        QTest::mouseClick(w.box("22"), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        QVERIFY2(alerts.last().message.contains(UnwritableCodeMessage("22")), qPrintable(alerts.last().message));
        QCOMPARE(w.ticked(), QStringList{"353"});
        // The refusal comes before the old default is cleared. Had it come between the two writes,
        // 353 would read "N" here.
        QCOMPARE(w.padrao("F", "353"), QStringLiteral("S"));
        // "7A" is refused on the tariff side too: the second alert comes and the edit goes back to
        // the stored 1,00.
        w.edit(4, "7A")->setText(QStringLiteral("5,00"));
        w.leave(w.edit(4, "7A"));
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(w.edit(4, "7A")->text(), QStringLiteral("1,00"));

        // A 500-character description and details text fit their column and the memo.
        QueryTypeList list = w.list;
        // Row 0 is 353, the row whose controls are looked up below.
        list.Row(0).str_descricao = QString(500, u'D');
        list.Row(0).m_conteudo_consulta = QString(500, u'M');
        TFrmConsultas wide(nullptr, QStringLiteral("CPF"), w.db.alias(), list);
        QCOMPARE(wide.findChild<QLineEdit*>("Col3_353")->text(), QString(500, u'D'));
        // The column keeps its width however long the text is, and so does the card. The long
        // description can only scroll inside its edit.
        QCOMPARE(wide.findChild<QLineEdit*>("Col3_353")->width(), 250);
        QCOMPARE(control<TClickRect>(wide, "rctModal")->width(), 702);
        QCOMPARE(control<QPlainTextEdit>(wide, "mmEspecificacao2")->toPlainText(), QString(500, u'M'));
    }

    void theMainWindowOpensItAndReloadsAfterwards_data() {
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("items");
        // The expected order shows the reload: the newly chosen default comes first and the others
        // follow by code, so 353 moves from the front to the end.
        QTest::newRow("persons") << false << "205" << QStringList{"205", "100", "101", "222", "353"};
        QTest::newRow("companies") << true << "390" << QStringList{"390", "222", "310", "621", "625"};
    }
    void theMainWindowOpensItAndReloadsAfterwards() {
        QFETCH(bool, cnpj);
        QFETCH(QString, chosen);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (cnpj)
            form.findChild<QRadioButton*>("rbCNPJ")->click();
        // Has to be in place before the click that opens the catalogue, so that the real window
        // comes up.
        ScopedCatalogueFactory real(&OpenCatalogueWindow);
        AlertRecorder alerts;
        QString title;
        // The window is modal: the operator's clicks come while it runs.
        const WhenModalUp<TFrmConsultas> operatorAtTheCatalogue([&](TFrmConsultas& catalogue) {
            title = control<QLabel>(catalogue, "lbTitulo")->text();
            QTest::mouseClick(catalogue.findChild<QCheckBox*>(QStringLiteral("Col1_") + chosen), Qt::LeftButton);
            QTest::mouseClick(control<TClickRect>(catalogue, "Rectangle22"), Qt::LeftButton);
        });
        QTest::mouseClick(form.findChild<TClickRect*>("ImgPesquisa"), Qt::LeftButton);
        QCOMPARE(operatorAtTheCatalogue.acted(), 1);
        QVERIFY(alerts.isEmpty());
        QCOMPARE(title, cnpj ? QStringLiteral("Definir Consulta SCPC Padrão - CNPJ")
                             : QStringLiteral("Definir Consulta SCPC Padrão - CPF"));
        auto* list = form.findChild<QComboBox*>("cbConsultas");
        QStringList items;
        // The first three characters of an item are compared as its code.
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i).left(3);
        QTEST(items, "items");
        QCOMPARE(list->currentIndex(), 0);
        // Two things have to agree after the reload: the entry selected in the combo box and the
        // current row of the list behind the form.
        QCOMPARE(form.Run().QueryTypes.Current().str_codigo_scpc, chosen);
    }

    // The refusal comes in the real alert, which takes the keyboard from the window while it is up; after
    // it only the row the operator goes on to is grey.
    void afterTheRefusalOnlyTheNextRowIsGrey_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("space") << true;
    }
    void afterTheRefusalOnlyTheNextRowIsGrey() {
        QFETCH(bool, byKeyboard);
        Opened w;
        QVERIFY(w.activeOk);
        // The other tests record alerts without showing them. Here the real window is needed,
        // because the case is about the focus that it takes away and gives back.
        const ScopedAlertPresenter realAlert(AlertWindowPresenter());
        QString shown;
        // Return dismisses the alert, and its text is kept before that. Without this helper the
        // click or key below would wait for an answer that does not come.
        const WhenModalUp<TFrmAlert> operatorAtTheAlert([&](TFrmAlert& alert) {
            shown = control<QLabel>(alert, "lblTexto")->text();
            QTest::keyClick(&alert, Qt::Key_Return);
        });
        if (byKeyboard)
            QTest::keyClick(w.box("353"), Qt::Key_Space);
        else
            QTest::mouseClick(w.box("353"), Qt::LeftButton);
        QCOMPARE(operatorAtTheAlert.acted(), 1);
        QCOMPARE(shown, QStringLiteral("A consulta 353, já está marcada como padrão."));
        // Recording starts only now, after the expected refusal, so whatever it holds at the end
        // was raised by moving to the other row.
        AlertRecorder alerts;
        // Without a window manager nothing gives the window the keyboard back when the alert has gone: the
        // click chooses the field while the window is inactive, and the window is activated afterwards.
        QTest::mouseClick(w.edit(4, "205"), Qt::LeftButton);
        QApplication::setActiveWindow(w.form);
        QVERIFY(QTest::qWaitForWindowActive(w.form));
        QCOMPARE(QApplication::focusWidget(), w.edit(4, "205"));
        // Reads the same background point as tabAndEnterWalkTheEditableControls().
        const auto fill = [&](const char* name) {
            return w.form->findChild<TClickRect*>(QLatin1String(name))->grab().toImage().pixelColor(4, 4);
        };
        QCOMPARE(fill("rt_205"), QColor(0xF6, 0xF6, 0xF6));
        // 353 had the focus when the alert came up, so its grey could be left behind once the
        // focus has moved to 205.
        QCOMPARE(fill("rt_353"), QColor(Qt::white));
        QVERIFY(alerts.isEmpty());
    }

    void sixtyRowsScroll() {
        Opened w([](TestDb& db) {
            // Codes 400 to 454 are 55 rows, and the five person types of the copy make 60.
            for (int code = 400; code < 455; ++code)
                db.exec(QStringLiteral("insert into tbl_tarifa_consulta_scpc (str_fisico_juridico, str_codigo_scpc, "
                                       "str_descricao) values ('F', '%1', 'Tipo %1')")
                            .arg(code));
        });
        QVERIFY(w.activeOk);
        QCOMPARE(w.list.RecordCount(), 60);
        QCOMPARE(control<TClickRect>(*w.form, "rctModal")->height(), 554);
        auto* scroll = control<QScrollArea>(*w.form, "ScrollBox1");
        // A maximum above 0 means that the rows are taller than the area showing them, so there is
        // something to scroll.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Walking down with Enter brings the last row into view.
        QLineEdit* last = w.edit(6, "454");
        // Four stops in each of the 60 rows make 240, which is more than the 239 steps from the
        // first box to the last tariff. The limit ends the loop even if the focus gets stuck, and
        // the next check then fails.
        for (int i = 0; i < 4 * 60 && QApplication::focusWidget() != last; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), last);
        const QRect visible = scroll->viewport()->rect();
        // The edit's position is converted to the viewport's coordinates, and its top left corner
        // is the point that has to be in view.
        QVERIFY(visible.contains(last->mapTo(scroll->viewport(), QPoint(0, 0))));
    }
};

QTEST_MAIN(TestConsultas)
#include "tst_consultas.moc"
