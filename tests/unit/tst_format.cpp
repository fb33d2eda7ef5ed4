/*
 * Checks the text formatting behind the edit fields: digit filtering, mask filling, dates, and the
 * number kinds. The single functions are tested first, then FormatarTexto, which picks the format
 * from a TFormato value and an extra text that serves as state code, custom mask or currency
 * symbol. The last two tests feed formatted text back in with one more key, as an edit does, so
 * each result must also be good input for the next call. Inputs and expected texts live in the
 * _data slots, and no state passes between tests.
 */
#include "CnpjCases.h"
#include "controller/Controller.Format.h"

#include <QTest>

using namespace scpc;
using namespace scpc::test;

// QtTest finds the slots through the meta-object and pairs each one with the slot of the same name
// plus _data, so the two must be renamed together.
class TestFormat : public QObject {
    Q_OBJECT

private slots:
    void somenteNumeros_data();
    void somenteNumeros();
    void aplicarMascara_data();
    void aplicarMascara();
    void inscricaoEstadual_data();
    void inscricaoEstadual();
    void formatarData_data();
    void formatarData();
    void valorEPeso_data();
    void valorEPeso();
    void formatarTexto_data();
    void formatarTexto();
    void reformattingIsStable_data();
    void reformattingIsStable();
    void cnpjMaskKeepsLetters_data();
    void cnpjMaskKeepsLetters();
};

void TestFormat::somenteNumeros_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("punctuated cpf") << "123.456.789-01"
                                    << "12345678901";
    // Digits are kept in their order and joined, whatever stood between them: a1b2$3 %4 gives
    // 1234.
    QTest::newRow("letters and symbols") << "a1b2$3 %4"
                                         << "1234";
    QTest::newRow("no digits") << "abc"
                               << "";
    // QChar::isDigit would accept the Arabic-Indic one and the full-width two; the filter must
    // admit 0 to 9 alone, so just the first character stays.
    QTest::newRow("non-ascii digits dropped") << QString::fromUtf8("1\u0661\uff12") << "1";
}

void TestFormat::somenteNumeros() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SomenteNumeros(text), expected);
}

void TestFormat::aplicarMascara_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    // Mask literals are written when a further digit needs them. After 11 nothing is left to
    // place, so the closing bracket and the blank are not added.
    QTest::newRow("stops after the last digit") << "(##) ####-####"
                                                << "11"
                                                << "(11";
    // An opening literal comes out together with the first digit, giving (1 at once.
    QTest::newRow("literal before the first digit") << "(##) ####-####"
                                                    << "1"
                                                    << "(1";
    // Without a trailing point, a backspace in the field removes a digit and not a literal that
    // the next formatting would put back.
    QTest::newRow("literal after a group is not added") << "###.###.###-##"
                                                        << "123"
                                                        << "123";
    // The fourth digit brings the pending point with it: 123 becomes 123.4.
    QTest::newRow("literal added once the next digit comes") << "###.###.###-##"
                                                             << "1234"
                                                             << "123.4";
    QTest::newRow("full") << "###.###.###-##"
                          << "12345678901"
                          << "123.456.789-01";
    QTest::newRow("digits beyond the mask dropped") << "###.###.###-##"
                                                    << "123456789012"
                                                    << "123.456.789-01";
    // With no digit to place, even the opening bracket is held back, so an empty field stays
    // empty.
    QTest::newRow("no digits") << "(##)"
                               << ""
                               << "";
    // A mask without places drops the digits instead of passing them through; the unknown state
    // codes below end in the same empty text.
    QTest::newRow("empty mask") << ""
                                << "123"
                                << "";
}

void TestFormat::aplicarMascara() {
    QFETCH(QString, mask);
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(AplicarMascara(mask, digits), expected);
}

void TestFormat::inscricaoEstadual_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("expected");
    // Each state code selects its own mask, so the grouping and the number of digits differ from
    // row to row.
    QTest::newRow("SP") << "110042490114"
                        << "SP"
                        << "110.042.490.114";
    QTest::newRow("PE") << "18100100000049"
                        << "PE"
                        << "18.1.001.0000004-9";
    QTest::newRow("AC") << "0100482300112"
                        << "AC"
                        << "01.004.823/001-12";
    // Partial numbers follow the same rule as other masks: the slash appears with the fourth
    // digit.
    QTest::newRow("RS partial") << "2240"
                                << "RS"
                                << "224/0";
    // The MG mask has 13 places and 14 digits are given, so the last 9 is dropped.
    QTest::newRow("MG too long") << "06200051300999"
                                 << "MG"
                                 << "062.000.513/0099";
    // The code is matched exactly; lower case finds no mask and gives an empty text, not the bare
    // digits.
    QTest::newRow("lower-case code") << "110042490114"
                                     << "sp"
                                     << "";
    QTest::newRow("unknown code") << "110042490114"
                                  << "XX"
                                  << "";
    QTest::newRow("empty code") << "110042490114"
                                << ""
                                << "";
}

void TestFormat::inscricaoEstadual() {
    QFETCH(QString, digits);
    QFETCH(QString, uf);
    QFETCH(QString, expected);
    QCOMPARE(MascaraInscricaoEstadual(digits, uf), expected);
    // The same result must come through the general entry point, which receives the state code as
    // its extra argument.
    QCOMPARE(FormatarTexto(digits, TFormato::InscricaoEstadual, uf), expected);
}

void TestFormat::formatarData_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    // Fewer than eight digits are only laid out, not judged, since the user may still be typing.
    QTest::newRow("partial") << "1203"
                             << "12/03";
    QTest::newRow("partial with year") << "1203202"
                                       << "12/03/202";
    QTest::newRow("real date") << "12032021"
                               << "12/03/2021";
    // Only eight digits count: the ninth is cut off before the date is tested, so it cannot spoil
    // a good date.
    QTest::newRow("ninth digit ignored") << "120320215"
                                         << "12/03/2021";
    // Once eight digits are there, the day must exist in the calendar; otherwise the whole text is
    // cleared, not just the wrong part.
    QTest::newRow("31 February") << "31022021"
                                 << "";
    QTest::newRow("29 February of a leap year") << "29022024"
                                                << "29/02/2024";
    QTest::newRow("29 February of a common year") << "29022023"
                                                  << "";
    QTest::newRow("month 13") << "01132021"
                              << "";
    // Day and month are fine here, but QDate has no year 0.
    QTest::newRow("year zero") << "01010000"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFormat::formatarData() {
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(FormatarData(digits), expected);
}

void TestFormat::valorEPeso_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("peso");
    // The digits are read as hundredths for valor and as thousandths for peso, so no digits means
    // zero with two or three decimals.
    QTest::newRow("empty") << ""
                           << "0,00"
                           << "0,000";
    // Missing places are filled with zeros: 5 is 0,05 as a value and 0,005 as a weight.
    QTest::newRow("one digit") << "5"
                               << "0,05"
                               << "0,005";
    // Leading zeros fall away before grouping, which lets a text such as 0,01 take the next digit
    // and become 0,12.
    QTest::newRow("leading zeros") << "000123"
                                   << "1,23"
                                   << "0,123";
    // The last two digits are decimals for valor, the last three for peso: 1.234,56 against
    // 123,456.
    QTest::newRow("thousands") << "123456"
                               << "1.234,56"
                               << "123,456";
    QTest::newRow("millions") << "123456789012"
                              << "1.234.567.890,12"
                              << "123.456.789,012";
    // These two functions expect digits; a letter makes the whole text count as zero instead of
    // being skipped. FormatarTexto filters the digits first.
    QTest::newRow("not a number") << "12a"
                                  << "0,00"
                                  << "0,000";
    // Four hundred nines are beyond the range of a double, and the result must be zero, not an
    // infinity or an exception.
    QTest::newRow("overflow") << QString(400, u'9') << "0,00"
                              << "0,000";
}

void TestFormat::valorEPeso() {
    QFETCH(QString, digits);
    QFETCH(QString, valor);
    QFETCH(QString, peso);
    QCOMPARE(FormatarValor(digits), valor);
    QCOMPARE(FormatarPeso(digits), peso);
}

void TestFormat::formatarTexto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<TFormato>("formato");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");

    // An empty edit stays empty under every mask; the number kinds show zero.
    const QList<TFormato> masks{TFormato::CNPJ,          TFormato::CPF,          TFormato::InscricaoEstadual,
                                TFormato::CNPJorCPF,     TFormato::TelefoneFixo, TFormato::Celular,
                                TFormato::Personalizado, TFormato::CEP,          TFormato::Dt};
    // addRow builds a separate tag for each kind from its number, so a failure names the kind. The
    // extra SP gives the state kind a real mask, and the text must still stay empty.
    for (TFormato kind : masks)
        QTest::addRow("empty, kind %d", int(kind)) << "" << kind << "SP"
                                                   << "";
    QTest::newRow("empty Valor") << "" << TFormato::Valor << ""
                                 << "0,00";
    QTest::newRow("empty Peso") << "" << TFormato::Peso << ""
                                << "0,000";
    QTest::newRow("empty Money") << "" << TFormato::Money << ""
                                 << "R$ 0,00";

    QTest::newRow("CPF") << "12345678901" << TFormato::CPF << ""
                         << "123.456.789-01";
    // The typed mask is stripped first, so the twelfth digit is found and dropped although the
    // text is already formatted.
    QTest::newRow("CPF twelfth digit dropped") << "123.456.789-012" << TFormato::CPF << ""
                                               << "123.456.789-01";
    QTest::newRow("CPF letters vanish") << "12a3.b" << TFormato::CPF << ""
                                        << "123";
    QTest::newRow("CNPJ") << "12345678000195" << TFormato::CNPJ << ""
                          << "12.345.678/0001-95";
    QTest::newRow("CNPJorCPF eleven digits") << "12345678901" << TFormato::CNPJorCPF << ""
                                             << "123.456.789-01";
    // The twelfth digit changes the mask: the CPF points and dash are removed and 123456789012 is
    // laid out again as a CNPJ, 12.345.678/9012.
    QTest::newRow("CNPJorCPF twelfth digit") << "123.456.789-012" << TFormato::CNPJorCPF << ""
                                             << "12.345.678/9012";
    QTest::newRow("CNPJorCPF fourteen digits") << "12345678000195" << TFormato::CNPJorCPF << ""
                                               << "12.345.678/0001-95";
    QTest::newRow("TelefoneFixo") << "1133334444" << TFormato::TelefoneFixo << ""
                                  << "(11) 3333-4444";
    QTest::newRow("TelefoneFixo area code") << "11" << TFormato::TelefoneFixo << ""
                                            << "(11";
    QTest::newRow("Celular") << "11987654321" << TFormato::Celular << ""
                             << "(11) 98765-4321";
    QTest::newRow("CEP") << "01310100" << TFormato::CEP << ""
                         << "01.310-100";
    QTest::newRow("Personalizado") << "1234567" << TFormato::Personalizado << "##-##.###"
                                   << "12-34.567";
    // Personalizado takes its mask from the extra text, so without one there are no places and the
    // digits vanish.
    QTest::newRow("Personalizado without mask") << "1234" << TFormato::Personalizado << ""
                                                << "";
    // Separators in the input carry no meaning. One more key after 1.234,56 leaves the digits
    // 1234567, and the comma moves to give 12.345,67.
    QTest::newRow("Valor") << "R$ 1.234,567" << TFormato::Valor << ""
                           << "12.345,67";
    // The symbol in the text is dropped with the other non-digits and written again from the extra
    // argument; when that is empty, R$ is used.
    QTest::newRow("Money with symbol") << "US$ 12,34" << TFormato::Money << "US$"
                                       << "US$ 12,34";
    QTest::newRow("Money default symbol") << "1234" << TFormato::Money << ""
                                          << "R$ 12,34";
    QTest::newRow("Dt") << "31/12/1999" << TFormato::Dt << ""
                        << "31/12/1999";
    QTest::newRow("Dt impossible date") << "31/02/1999" << TFormato::Dt << ""
                                        << "";
    // The same shift with three decimals: 12345678 becomes 12.345,678.
    QTest::newRow("Peso") << "1.234,5678" << TFormato::Peso << ""
                          << "12.345,678";
    // A value outside the enumeration returns the text untouched, letters included.
    QTest::newRow("unknown kind leaves the text") << "ab1" << TFormato(99) << ""
                                                  << "ab1";
}

void TestFormat::formatarTexto() {
    QFETCH(QString, texto);
    QFETCH(TFormato, formato);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    QCOMPARE(FormatarTexto(texto, formato, extra), expected);
}

void TestFormat::reformattingIsStable_data() {
    QTest::addColumn<TFormato>("formato");
    QTest::addColumn<QString>("extra");
    QTest::newRow("CPF") << TFormato::CPF << "";
    QTest::newRow("CNPJorCPF") << TFormato::CNPJorCPF << "";
    QTest::newRow("Celular") << TFormato::Celular << "";
    QTest::newRow("Valor") << TFormato::Valor << "";
    QTest::newRow("Money") << TFormato::Money << "";
    QTest::newRow("Peso") << TFormato::Peso << "";
    QTest::newRow("Dt") << TFormato::Dt << "";
    QTest::newRow("InscricaoEstadual") << TFormato::InscricaoEstadual << "PE";
}

// Every keystroke formats the whole text again, so formatting a formatted text must change nothing.
void TestFormat::reformattingIsStable() {
    QFETCH(TFormato, formato);
    QFETCH(QString, extra);
    QString typed;
    // The first eight digits form a real date, 12/03/1999, so the Dt row is not cleared halfway.
    // Fourteen digits also fill the PE mask and take CNPJorCPF past its change of mask.
    for (QChar digit : QStringLiteral("12031999876543")) {
        typed += digit;
        const QString once = FormatarTexto(typed, formato, extra);
        QCOMPARE(FormatarTexto(once, formato, extra), once);
        // The next digit is added to the formatted text, not to the raw digits, just as it happens
        // in an edit.
        typed = once;
    }
}

void TestFormat::cnpjMaskKeepsLetters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // typed is what the user enters and shown is the expected field; the document rules tests take
    // shown as their input.
    for (const CnpjCase& c : CnpjCases())
        QTest::newRow(c.tag) << c.typed << c.shown;
}

// The whole text at once (a paste) and one keystroke at a time give the same field, and a formatted
// field formats to itself. The person masks keep digits only.
void TestFormat::cnpjMaskKeepsLetters() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(FormatarTexto(typed, TFormato::CNPJ), shown);
    QString field;
    for (QChar key : typed) {
        field = FormatarTexto(field + key, TFormato::CNPJ);
        // Checked after each key and not just at the end, so a half-filled mask must be stable as
        // well.
        QCOMPARE(FormatarTexto(field, TFormato::CNPJ), field);
    }
    QCOMPARE(field, shown);
    // The expected text is built from the filter and the mask function, which shows that the CPF
    // kind drops letters where the CNPJ kind keeps them.
    QCOMPARE(FormatarTexto(typed, TFormato::CPF), AplicarMascara(QStringLiteral("###.###.###-##"), SomenteNumeros(typed)));
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
