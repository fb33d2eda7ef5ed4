// The input page of the main window: document kind, typing, type list, validation and close.
#include "AlertRecorder.h"
#include "CnpjCases.h"
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.uSerasa.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

namespace {
// Reads the first three characters of each entry, so it works only while an entry starts with its
// three-digit code. List order is kept, so comparing the result checks the order of the types as
// well as which ones are there.
QStringList codes(const QComboBox* box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i).left(3);
    return result;
}
// Arguments for FormCreate: the database alias is third, the document fourth, the mode fifth. With
// no document the form starts in the CPF kind, which the tests that never click a kind button rely
// on.
QStringList launch(const TestDb& db, const QString& document = {}, const QString& mode = QStringLiteral("Consulta")) {
    return {"1", "5", db.alias(), document, mode, "1"};
}
} // namespace

// Each test makes its own TestDb before its form, so changes to the tables or the connection file
// stay within one test, and the form is destroyed before the database it uses. Alert recorders and
// scripted dialogs are created just before the action they observe, so messages from the setup are
// not counted.
class TestDocumentEntry : public QObject {
    Q_OBJECT
private slots:
    void switchingKindReloadsTheTypes() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db, "52998224725"));
        QCOMPARE(codes(control<QComboBox>(form, "cbConsultas")), QStringList({"353", "100", "101", "205", "222"}));
        QCOMPARE(control<QComboBox>(form, "cbConsultas")->currentIndex(), 0);
        const QString spec353 = control<QPlainTextEdit>(form, "mmEspecficacao")->toPlainText();
        // Without this the comparison at the end of the test could pass on two empty texts.
        QVERIFY(!spec353.isEmpty());

        control<QRadioButton>(form, "rbCNPJ")->click();
        QCOMPARE(control<QLineEdit>(form, "eCPF")->text(), QString());
        // 14 characters and 4 separators make 18; for a CPF below, 11 digits and 3 separators make
        // 14.
        QCOMPARE(control<QLineEdit>(form, "eCPF")->maxLength(), 18);
        QCOMPARE(control<QLineEdit>(form, "eCPF")->placeholderText(), QStringLiteral("99.999.999/9999-99"));
        QCOMPARE(codes(control<QComboBox>(form, "cbConsultas")), QStringList({"621", "222", "310", "390", "625"}));
        // The list on screen and the query cursor behind it must move together: the first entry
        // shown is also the current row. Code 222 exists in both kinds, so a code alone does not
        // tell which list is loaded.
        QCOMPARE(form.Run().QueryTypes.Current().str_codigo_scpc, QStringLiteral("621"));
        QCOMPARE(control<QPlainTextEdit>(form, "mmEspecficacao")->toPlainText(), form.Run().QueryTypes.Current().m_conteudo_consulta);
        QCOMPARE(control<QPlainTextEdit>(form, "mmEspecificacao2")->toPlainText(), control<QPlainTextEdit>(form, "mmEspecficacao")->toPlainText());

        // A complete number is put in first, so the empty field after the click can only come from
        // the switch.
        control<QLineEdit>(form, "eCPF")->setText(QStringLiteral("11.222.333/0001-81"));
        control<QRadioButton>(form, "rbCPF")->click();
        // Switching always empties the field, even when it held a complete number.
        QCOMPARE(control<QLineEdit>(form, "eCPF")->text(), QString());
        QCOMPARE(control<QLineEdit>(form, "eCPF")->maxLength(), 14);
        QCOMPARE(control<QLineEdit>(form, "eCPF")->placeholderText(), QStringLiteral("999.999.999-99"));
        QCOMPARE(control<QPlainTextEdit>(form, "mmEspecficacao")->toPlainText(), spec353);
    }

    void choosingATypeMovesTheCursor() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        // Counting from zero, index 3 of 353, 100, 101, 205, 222 is 205. setCurrentIndex does not
        // emit the signal for a user's choice (activated), so the form has to follow changes of
        // the index itself.
        control<QComboBox>(form, "cbConsultas")->setCurrentIndex(3);
        QCOMPARE(form.Run().QueryTypes.Current().str_codigo_scpc, QStringLiteral("205"));
        QCOMPARE(control<QPlainTextEdit>(form, "mmEspecficacao")->toPlainText(), form.Run().QueryTypes.Current().m_conteudo_consulta);
        QCOMPARE(control<QPlainTextEdit>(form, "mmEspecificacao2")->toPlainText(), form.Run().QueryTypes.Current().m_conteudo_consulta);
    }

    void typingIsMasked_data() {
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CPF") << false << "52998224725"
                             << "529.982.247-25";
        // 15 digits are typed: the first 11 fill the mask and the trailing 1234 is dropped.
        QTest::newRow("CPF cut at its length") << false << "529982247251234"
                                               << "529.982.247-25";
        QTest::newRow("CNPJ") << true << "11222333000181"
                              << "11.222.333/0001-81";
        // 16 digits are typed: 14 are kept and the trailing 99 is dropped.
        QTest::newRow("CNPJ cut at its length") << true << "1122233300018199"
                                                << "11.222.333/0001-81";
    }
    void typingIsMasked() {
        QFETCH(bool, cnpj);
        QFETCH(QString, typed);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        if (cnpj)
            control<QRadioButton>(form, "rbCNPJ")->click();
        else {
            // Switch there and back so the CPF field has its own length, as after any switch.
            control<QRadioButton>(form, "rbCNPJ")->click();
            control<QRadioButton>(form, "rbCPF")->click();
        }
        // Sends one key event per character, so the mask is applied to every partial number on the
        // way. setText would skip the editing signals that typing emits.
        QTest::keyClicks(control<QLineEdit>(form, "eCPF"), typed);
        QTEST(control<QLineEdit>(form, "eCPF")->text(), "shown");
        // Separators lengthen the text while typing; a caret left behind them would put the next
        // digit in the wrong place.
        QCOMPARE(control<QLineEdit>(form, "eCPF")->cursorPosition(), control<QLineEdit>(form, "eCPF")->text().size());
    }

    // An alphanumeric CNPJ typed key by key or pasted (with its mask or without, in any case) shows in
    // capitals in the mask's shape, and "Consultar" carries exactly those 14 characters on.
    void cnpjFieldTakesLetters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The number without its mask, as DocumentDigits must hold it. An empty message in the
        // next column marks a number that is accepted.
        QTest::addColumn<QString>("bare");
        QTest::addColumn<QString>("message");
        for (const CnpjCase& c : CnpjCases())
            QTest::newRow(c.tag) << c.typed << c.shown << c.bare << c.message;
    }
    void cnpjFieldTakesLetters() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, bare);
        QFETCH(QString, message);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        control<QRadioButton>(form, "rbCNPJ")->click();
        QLineEdit* field = control<QLineEdit>(form, "eCPF");

        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->cursorPosition(), shown.size());

        // Emptied so that the paste is judged alone and not added to the typed text.
        field->clear();
        QGuiApplication::clipboard()->setText(typed);
        field->paste();
        QCOMPARE(field->text(), shown);

        AlertRecorder alerts;
        ScriptedComplement complement(false);
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        if (message.isEmpty()) {
            // The description may be evaluated even when the check passes, so last() is kept away
            // from an empty recorder.
            QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
            QCOMPARE(form.Run().DocumentDigits, bare);
        } else {
            QCOMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().message, message);
        }

        // The person field keeps digits only, as before.
        control<QRadioButton>(form, "rbCPF")->click();
        // The switch has just emptied the field, so these keys start a new number. Dropping a, b,
        // c, d and the point leaves 52998224725.
        QTest::keyClicks(field, QStringLiteral("5a29b.982c247d25"));
        QCOMPARE(field->text(), QStringLiteral("529.982.247-25"));
    }

    // The rules themselves are tabled with the document rules; here only that the click reaches them.
    void consultarValidatesTheDocument_data() {
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("CPF in the CNPJ kind") << true << "529.982.247-25"
                                              << "O CNPJ deve ter 14 carateres";
        // Only the last check digit is wrong. Weights 11 down to 2 over 5299822472 add up to 347;
        // 347 mod 11 is 6, and 11 - 6 gives 5, not 6.
        QTest::newRow("CPF wrong digit") << false << "529.982.247-26"
                                         << "CPF Inválido";
        QTest::newRow("valid CPF") << false << "529.982.247-25"
                                   << "";
        QTest::newRow("valid CNPJ") << true << "11.222.333/0001-81"
                                    << "";
    }
    void consultarValidatesTheDocument() {
        QFETCH(bool, cnpj);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        if (cnpj)
            control<QRadioButton>(form, "rbCNPJ")->click();
        // Set directly rather than typed, so a number in the shape of the other kind reaches the
        // validation as it stands.
        control<QLineEdit>(form, "eCPF")->setText(text);
        AlertRecorder alerts;
        // A valid document goes on to the complementary data, where the operator turns back.
        ScriptedComplement complement(false);
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(alerts.isEmpty());
            // No alert would also be the result of a click that did nothing; the one request
            // proves that the consultation went past the validation.
            QCOMPARE(complement.requests().size(), 1);
            QCOMPARE(form.Run().DocumentDigits, QString(text).remove(u'.').remove(u'-').remove(u'/'));
        } else {
            QCOMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().message, message);
            QCOMPARE(alerts.last().kind, QStringLiteral("error"));
            // The operator corrects the number: the field keeps its text.
            QCOMPARE(control<QLineEdit>(form, "eCPF")->text(), text);
        }
    }

    void emptyCatalogueRefusesTheConsultation() {
        TestDb db;
        // Has to run before FormCreate, which fills the list: with no type marked, the list comes
        // up empty.
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_marcado = 'N'"));
        TfrmSerasa form;
        form.FormCreate(launch(db, "52998224725"));
        QCOMPARE(control<QComboBox>(form, "cbConsultas")->count(), 0);
        AlertRecorder alerts;
        // The document is a valid CPF, so the only reason left to refuse is the missing type.
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        QCOMPARE(alerts.last().message, kNoQueryTypeMessage);
    }

    void databaseLostDuringAKindSwitch() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        // Points the same alias at a database file that does not exist. Done after FormCreate, so
        // the first list loads normally and only the reload caused by the switch fails.
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb"));
        AlertRecorder alerts;
        control<QRadioButton>(form, "rbCNPJ")->click();
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
        QVERIFY(alerts.last().message.contains(QStringLiteral("sumiu.fdb")));
        // No type of the other kind stays chosen behind the empty list.
        QCOMPARE(control<QComboBox>(form, "cbConsultas")->count(), 0);
        control<QLineEdit>(form, "eCPF")->setText(QStringLiteral("11.222.333/0001-81"));
        QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        // The recorder still holds the connection error, so only the latest message is compared.
        // The number is valid, which leaves the missing type as the reason.
        QCOMPARE(alerts.last().message, kNoQueryTypeMessage);
    }

    void chequeModePreselectsTheChequeType_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("code");
        // Neither expected code is first in its list (101 is third for a person, 390 fourth for a
        // company), so a form that just kept the first entry would fail.
        QTest::newRow("person") << "52998224725"
                                << "101";
        QTest::newRow("company") << "11222333000181"
                                 << "390";
    }
    void chequeModePreselectsTheChequeType() {
        QFETCH(QString, document);
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db, document, QStringLiteral("Cheque")));
        // Recorder and script are in place before the window is shown and events run, because no
        // click marks the moment the consultation starts.
        AlertRecorder alerts;
        ScriptedComplement complement(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTEST(control<QComboBox>(form, "cbConsultas")->currentText().left(3), "code");
        QTEST(form.Run().QueryTypes.Current().str_codigo_scpc, "code");
        // The consultation started by itself: the document was validated without a click.
        QTRY_COMPARE(form.Run().DocumentDigits, document);
        QCOMPARE(complement.requests().size(), 1);
        QVERIFY(alerts.isEmpty());
    }

    void catalogueIconReloadsTheTypes() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        // The form has already loaded its list, so these changes can show only if the icon makes
        // it load again. Clearing the default on all person types first leaves 205 as the only
        // one, and the default type is expected to lead the list.
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_padrao = 'N' where str_fisico_juridico = 'F'"));
        db.exec(QStringLiteral("update tbl_tarifa_consulta_scpc set str_padrao = 'S' where str_codigo_scpc = '205' "
                               "and str_fisico_juridico = 'F'"));
        ScriptedCatalogue catalogue;
        QTest::mouseClick(control<TClickRect>(form, "ImgPesquisa"), Qt::LeftButton);
        // value(0) gives an empty string for an empty list, so a failed reload shows as a mismatch
        // and not as a crash.
        QCOMPARE(codes(control<QComboBox>(form, "cbConsultas")).value(0), QStringLiteral("205"));
        QCOMPARE(form.Run().QueryTypes.Current().str_codigo_scpc, QStringLiteral("205"));
    }

    void closingMarksTheRowProcessed_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("consultation") << "Consulta";
        QTest::newRow("result mode") << "Resultado";
    }
    void closingMarksTheRowProcessed() {
        QFETCH(QString, mode);
        TestDb db;
        TfrmSerasa form;
        // Written out instead of using launch() because it passes a seventh argument.
        form.FormCreate({"1", "5", db.alias(), "", mode, "1", "1"});
        form.show();
        // close() returns true only when the window accepted being closed; the mark is then read
        // from the table itself, not from the form.
        QVERIFY(form.close());
        QCOMPARE(
            db.scalar(QStringLiteral("select str_processado from tbl_retornoconsultasserasa where n_id_consulta = 1"))
                .toString(),
            QStringLiteral("S"));
    }

    void closeWithoutTheDatabaseIsReported() {
        TestDb db;
        TfrmSerasa form;
        form.FormCreate(launch(db));
        form.show();
        WriteConnectionFile(db.alias(), QString(), db.dir() + QStringLiteral("/sumiu.fdb"));
        AlertRecorder alerts;
        // The row cannot be marked without the database, so the close is refused: close() returns
        // false, the window stays visible and the operator gets one error.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().kind, QStringLiteral("error"));
    }
};

QTEST_MAIN(TestDocumentEntry)
#include "tst_documententry.moc"
