/*
 * Checks the input formatter by sending key events to real line edits and comparing the text and
 * the caret afterwards. Wire ties an edit's textEdited signal to Formatar, so the whole text is
 * reformatted after each key, partial numbers included. Text set by code does not emit that
 * signal, so the formatter's own change does not call it again. A table of masks drives the main
 * test; the others cover the caret, erasing, the length limit, objects that are not edits, and a
 * call from a second thread, which takes effect only once the event loop runs.
 */
#include "views/Formatar.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

using namespace scpc;

// Typing into real edits wired as the windows wire them: every edit formats itself on each keystroke.
class TestFormatar : public QObject {
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void typingInTheMiddleMovesCaretToEnd();
    void erasingLetsTheMaskShrink();
    void maxLengthOfTheEditIsKept();
    void otherObjectsAreLeftAlone();
    void callFromAnotherThreadRunsOnTheUiThread();
};

namespace {

void Wire(QLineEdit& edit, TFormato kind, const QString& extra = {}) {
    // The edit is also the context object, so the connection ends with it. kind and extra are
    // captured by value because they are gone once Wire returns.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit, kind, extra] { Formatar(&edit, kind, extra); });
}

} // namespace

void TestFormatar::typing_data() {
    QTest::addColumn<TFormato>("kind");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CPF") << TFormato::CPF << ""
                         << "12345678901"
                         << "123.456.789-01";
    QTest::newRow("CPF letters and symbols vanish") << TFormato::CPF << ""
                                                    << "1a2b3.-/4 5x"
                                                    << "123.45";
    QTest::newRow("CPF overlong cut") << TFormato::CPF << ""
                                      << "1234567890123"
                                      << "123.456.789-01";
    QTest::newRow("CNPJ overlong cut") << TFormato::CNPJ << ""
                                       << "123456780001959"
                                       << "12.345.678/0001-95";
    // Letters are part of a CNPJ since July 2026, in capitals and never on a check digit.
    QTest::newRow("CNPJ letters in capitals") << TFormato::CNPJ << ""
                                              << "12abc.345/01de-3x5"
                                              << "12.ABC.345/01DE-35";
    // Twelve digits are one more than a CPF holds, so the text takes the CNPJ shape, still
    // incomplete.
    QTest::newRow("CNPJorCPF switches") << TFormato::CNPJorCPF << ""
                                        << "123456789012"
                                        << "12.345.678/9012";
    QTest::newRow("Celular") << TFormato::Celular << ""
                             << "(11)98765-4321"
                             << "(11) 98765-4321";
    QTest::newRow("CEP with letters") << TFormato::CEP << ""
                                      << "01a310b100"
                                      << "01.310-100";
    QTest::newRow("Dt") << TFormato::Dt << ""
                        << "241220231"
                        << "24/12/2023";
    // 31 February: the eighth digit completes the date, which is then found impossible and the
    // edit emptied.
    QTest::newRow("Dt impossible date clears") << TFormato::Dt << ""
                                               << "31022023"
                                               << "";
    // The first eight digits clear the edit as above; the next eight are then read as a new date.
    QTest::newRow("Dt starts again after clearing") << TFormato::Dt << ""
                                                    << "3102202301012000"
                                                    << "01/01/2000";
    // The last two digits are the cents: 123456 becomes 1.234,56.
    QTest::newRow("Valor") << TFormato::Valor << ""
                           << "123456"
                           << "1.234,56";
    QTest::newRow("Valor letters vanish") << TFormato::Valor << ""
                                          << "1x2,3"
                                          << "1,23";
    QTest::newRow("Money") << TFormato::Money << ""
                           << "1999"
                           << "R$ 19,99";
    // Three decimals here, against two for Valor.
    QTest::newRow("Peso") << TFormato::Peso << ""
                          << "123456"
                          << "123,456";
    // Four groups of three take 12 digits for SP; the trailing 999 is dropped.
    QTest::newRow("InscricaoEstadual") << TFormato::InscricaoEstadual << "SP"
                                       << "110042490114999"
                                       << "110.042.490.114";
    // State codes are matched in capitals: "sp" is not recognised, and the text comes out empty.
    QTest::newRow("InscricaoEstadual unknown state") << TFormato::InscricaoEstadual << "sp"
                                                     << "1100"
                                                     << "";
}

void TestFormatar::typing() {
    QFETCH(TFormato, kind);
    QFETCH(QString, extra);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QLineEdit edit;
    Wire(edit, kind, extra);
    edit.show();
    QTest::keyClicks(&edit, keys);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.cursorPosition(), expected.size());
}

void TestFormatar::typingInTheMiddleMovesCaretToEnd() {
    QLineEdit edit;
    Wire(edit, TFormato::CPF);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("1234567"));
    QCOMPARE(edit.text(), QStringLiteral("123.456.7"));
    // The 9 goes in after the first digit, making 19234567. The regrouping moves the separators,
    // and the caret goes to the end instead of staying behind the 9.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_9);
    QCOMPARE(edit.text(), QStringLiteral("192.345.67"));
    QCOMPARE(edit.cursorPosition(), edit.text().size());
}

void TestFormatar::erasingLetsTheMaskShrink() {
    QLineEdit edit;
    Wire(edit, TFormato::TelefoneFixo);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("11333"));
    QCOMPARE(edit.text(), QStringLiteral("(11) 333"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Removes the last 3 and leaves "(11) ". A separator is written only when a digit follows it,
    // so this shrinks to "(11"; if ") " were put back, Backspace could never get past it.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("(11"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("(1"));
}

// The window limits the document edit to the mask's length; the mask must fit within it.
void TestFormatar::maxLengthOfTheEditIsKept() {
    QLineEdit edit;
    edit.setMaxLength(14);
    Wire(edit, TFormato::CPF);
    edit.show();
    // The eleventh digit brings the text to 14 characters, and the other four find the edit full.
    QTest::keyClicks(&edit, QStringLiteral("123456789012345"));
    QCOMPARE(edit.text(), QStringLiteral("123.456.789-01"));
    QCOMPARE(edit.cursorPosition(), 14);
}

void TestFormatar::otherObjectsAreLeftAlone() {
    QLabel label(QStringLiteral("abc123"));
    Formatar(&label, TFormato::CPF);
    QCOMPARE(label.text(), QStringLiteral("abc123"));
    // Passes by returning: a null object has to be ignored.
    Formatar(nullptr, TFormato::Valor);
}

void TestFormatar::callFromAnotherThreadRunsOnTheUiThread() {
    QLineEdit edit;
    edit.setText(QStringLiteral("12345678901"));
    QThread* worker = QThread::create([&edit] { Formatar(&edit, TFormato::CPF); });
    worker->start();
    // Waiting blocks this thread's event loop, so the queued formatting cannot run yet. It also
    // shows that the call does not wait for the UI thread, or the worker would not finish in time.
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(edit.text(), QStringLiteral("12345678901")); // queued, not yet run
    // Processes events while it polls, which lets the queued call run.
    QTRY_COMPARE(edit.text(), QStringLiteral("123.456.789-01"));
    QCOMPARE(edit.cursorPosition(), 14);
}

QTEST_MAIN(TestFormatar)
#include "tst_formatar.moc"
