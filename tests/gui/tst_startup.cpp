// Start-up of the main window from the host's arguments, in this process against a database copy.
#include "Controls.h"
#include "dao/DAO.Connection.h"
#include "harness/TestDb.h"
#include "views/SlidingPages.h"
#include "views/View.uSerasa.h"
#include "workflow/Launch.h"
#include "workflow/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <new>
#include <system_error>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

// Each test builds its own TfrmSerasa and hands FormCreate the host's arguments by position: the
// second is the operator, the third the database alias, the fourth the document, the fifth the
// mode, the sixth the consultation row. Where a TestDb is used it is declared before the form, so
// the form is destroyed first.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void refusedBeforeAnyDatabaseAccess_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("alias");
        // An empty list names no alias, so the second column says whose connection file must not
        // appear.
        QTest::newRow("no arguments") << QStringList{} << "NOVOBANCO";
        QTest::newRow("operator -1") << QStringList{"1", "-1", "NADA", "52998224725", "Consulta", "1"} << "NADA";
    }
    void refusedBeforeAnyDatabaseAccess() {
        QFETCH(QStringList, args);
        QFETCH(QString, alias);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The check on the connection file looks in the working directory, so the test moves to an
        // empty folder where no earlier file can be found.
        QDir::setCurrent(dir.path());
        TfrmSerasa form;
        try {
            form.FormCreate(args);
            QFAIL("the start should have been refused");
        } catch (const StartupRefused& e) {
            QCOMPARE(e.message(), kRefusalMessage);
        }
        // Any database access would have created the alias's connection file here.
        QVERIFY(!QFile::exists(TConnection::ConnectionFileName(alias)));
        // An empty store name shows that the refusal came before the window was filled.
        QCOMPARE(control<QLabel>(form, "lblUsuarioRazao")->text(), QString());
        // Goes back before dir's destructor removes the folder, so later tests do not run in a
        // deleted working directory.
        QDir::setCurrent(previous);
    }

    // Unlike the -1 above, 404 comes with the alias of a real test database; the start must still
    // end in StartupRefused and leave the store name blank.
    void unknownOperatorIsRefused() {
        TestDb db;
        TfrmSerasa form;
        QVERIFY_THROWS_EXCEPTION(StartupRefused, form.FormCreate({"1", "404", db.alias(), "", "Consulta", "1"}));
        QCOMPARE(control<QLabel>(form, "lblUsuarioRazao")->text(), QString());
    }

    void databaseFailureEndsStartUpWithItsMessage() {
        TestDb db;
        // Rewrites the alias's connection file to name a database file that is not there, so the
        // alias itself is still found and the failure comes from opening the database.
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb"));
        TfrmSerasa form;
        try {
            form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
            QFAIL("start-up should have failed");
        } catch (const StartupRefused&) {
            // A refusal has its own handler ahead of ScpcError, so it fails the test by its kind
            // and not by its text.
            QFAIL("a database failure is not a refusal");
        } catch (const ScpcError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("sumiu.fdb")), qPrintable(e.message()));
        }
    }

    // A start-up the module did not foresee (memory running out, a thread refused) still ends the run
    // the host prepared: its row is marked processed. Its own refusals and errors leave the row as
    // they always have.
    void unforeseenStartFailureMarksTheRow_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("processed");
        QTest::newRow("memory ran out") << "bad_alloc" << "S";
        QTest::newRow("a thread refused") << "system_error" << "S";
        QTest::newRow("the module's own error") << "ScpcError" << "N";
        QTest::newRow("a refusal") << "StartupRefused" << "N";
    }
    void unforeseenStartFailureMarksTheRow() {
        QFETCH(QString, failure);
        QFETCH(QString, processed);
        TestDb db;
        // Starts the row from 'N', so an 'S' read at the end can only have been written during
        // this test.
        db.exec(QStringLiteral("update tbl_retornoconsultasserasa set str_processado = 'N' where n_id_consulta = 1"));
        TfrmSerasa form;
        // This start succeeds and gives the form a run tied to row 1; the failure is made up
        // afterwards, since lack of memory or threads is hard to provoke for real.
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        std::exception_ptr raised;
        // make_exception_ptr wraps each exception without throwing it. The concrete types matter,
        // as the type is what separates the rows expecting 'S' from those expecting 'N'. The
        // system_error carries the code std::thread reports when it cannot start a thread.
        if (failure == u"bad_alloc")
            raised = std::make_exception_ptr(std::bad_alloc());
        else if (failure == u"system_error")
            raised = std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
        else if (failure == u"ScpcError")
            raised = std::make_exception_ptr(ScpcError(QStringLiteral("falha")));
        else
            raised = std::make_exception_ptr(StartupRefused());
        FinishFailedStart(form.Run(), raised);
        QCOMPARE(db.scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                     .toString(),
                 processed);
    }

    void prefillAndStoreName_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("CNPJ") << "11222333000181" << true << "11.222.333/0001-81"
                              << "J";
        QTest::newRow("CPF") << "52998224725" << false << "529.982.247-25"
                             << "F";
        // Neither 11 nor 14 digits: the field stays empty and the kind falls back to F with the
        // CPF button, just as with no document.
        QTest::newRow("other length") << "123" << false << ""
                                      << "F";
        QTest::newRow("no document") << "" << false << ""
                                     << "F";
    }
    void prefillAndStoreName() {
        QFETCH(QString, document);
        QFETCH(bool, cnpj);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), document, "Consulta", "1"});
        // The accented names also check that text from the database reaches the label and the run
        // with its characters intact.
        QCOMPARE(control<QLabel>(form, "lblUsuarioRazao")->text(), QStringLiteral("Comércio de Calçados São João Ltda"));
        QCOMPARE(form.Run().Launch().OperatorName, QStringLiteral("Luís Antônio Simões"));
        QCOMPARE(control<QRadioButton>(form, "rbCNPJ")->isChecked(), cnpj);
        QCOMPARE(control<QRadioButton>(form, "rbCPF")->isChecked(), !cnpj);
        // QTEST compares with the named column of the current data row, so text and kind need no
        // QFETCH.
        QTEST(control<QLineEdit>(form, "eCPF")->text(), "text");
        QTEST(form.Run().Launch().PersonKind, "kind");
        QCOMPARE(form.Run().Settings.MemberCode, QStringLiteral("123456"));
        QCOMPARE(control<TSlidingPages>(form, "TabControl1")->ActiveIndex(), 0);
        QVERIFY(!form.Run().wUmClick);
        // The form is not shown here, so isVisible would be false for every control; isVisibleTo
        // tells whether the label would appear if the form were shown.
        QVERIFY(!control<QLabel>(form, "lbConsulta")->isVisibleTo(&form));
    }

    void resultModeIsReadOnly() {
        TestDb db;
        TfrmSerasa form;
        // Only this mode is started with a seventh argument. The label hidden in "Consulta" mode
        // must now show, while the controls that choose and send a consultation disappear.
        form.FormCreate({"1", "5", db.alias(), "", "Resultado", "1", "2"});
        QVERIFY(control<QLabel>(form, "lbConsulta")->isVisibleTo(&form));
        QVERIFY(!control<QComboBox>(form, "cbConsultas")->isVisibleTo(&form));
        QVERIFY(!control<TClickRect>(form, "ImgPesquisa")->isVisibleTo(&form));
        QVERIFY(!control<TClickRect>(form, "rtConsultar")->isVisibleTo(&form));
        QVERIFY(!control<QRadioButton>(form, "rbCPF")->isEnabled());
        QVERIFY(!control<QRadioButton>(form, "rbCNPJ")->isEnabled());
        // Read-only and not disabled: the operator can still select and copy the document.
        QVERIFY(control<QLineEdit>(form, "eCPF")->isReadOnly());
    }

    void chequeModeWithoutDocumentFocusesTheField() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Cheque", "1"});
        form.show();
        // focusWidget gives null while the application has no active window, so the form is
        // activated by hand instead of relying on the platform. The focus may arrive with a later
        // event, hence the retrying comparison.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "eCPF"));
        QVERIFY(!form.Run().wUmClick);
    }

    void activationMaximises() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        // Shown at normal size first, so that the maximised state awaited below has to come from
        // the activation.
        form.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QTRY_VERIFY(form.windowState() & Qt::WindowMaximized);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
