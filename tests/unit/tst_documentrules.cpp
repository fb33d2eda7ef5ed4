// Document validation (presence, masked length, check digits) and the reset of the complementary values.
#include "workflow/DocumentRules.h"
#include "CnpjCases.h"
#include "controller/ScpcError.h"

#include <QTest>

using namespace scpc;
using namespace scpc::test;

// Runs the document checks over tables of texts, then resets one filled record and reads it back.
// QtTest runs a slot once per row of the _data slot that shares its name; a row gives the input
// with the expected result, and where there is a message column an empty message marks a row that
// must be accepted. ValidateDocument gets the text as a field shows it, mask included, while
// CheckDocumentDigits gets the bare characters. Refusals arrive as ScpcError, so the slots compare
// the exception's text. No slot relies on state left by another.
class TestDocumentRules : public QObject {
    Q_OBJECT

private slots:
    // Values are matched to columns by position and type, so a new row must give text, kind,
    // digits and message in this order.
    void validateDocument_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCpf");
        QTest::addColumn<QString>("digits");  // expected DocumentDigits, when valid
        QTest::addColumn<QString>("message"); // expected error, when not

        // presence and masked length
        QTest::newRow("empty CPF") << "" << true << ""
                                   << "O CPF/CNPJ deve ser informado";
        QTest::newRow("empty CNPJ") << "" << false << ""
                                    << "O CPF/CNPJ deve ser informado";
        // The length is taken with the mask: a full CPF is 14 characters and this text has 13,
        // although the message speaks of 11.
        QTest::newRow("CPF one digit missing") << "529.982.247-2" << true << ""
                                               << "O CPF deve ter 11 carateres";
        // All eleven digits are there, but without points and dash the text is 11 characters long,
        // not 14.
        QTest::newRow("CPF digits without mask") << "52998224725" << true << ""
                                                 << "O CPF deve ter 11 carateres";
        QTest::newRow("CNPJ in the CPF kind") << "11.222.333/0001-81" << true << ""
                                              << "O CPF deve ter 11 carateres";
        // A masked CNPJ has 18 characters; these 14 are refused before any check digit is
        // computed.
        QTest::newRow("CPF in the CNPJ kind") << "529.982.247-25" << false << ""
                                              << "O CNPJ deve ter 14 carateres";
        QTest::newRow("CNPJ without mask") << "11222333000181" << false << ""
                                           << "O CNPJ deve ter 14 carateres";

        // check digits
        QTest::newRow("valid CPF") << "529.982.247-25" << true << "52998224725"
                                   << "";
        // With weights 10 down to 2 the base sums to 162, remainder 8 by 11, so the first digit is
        // 11 - 8 = 3. With weights 11 down to 2, that 3 included, the sum is 204, remainder 6,
        // giving 5.
        QTest::newRow("valid CPF 2") << "111.444.777-35" << true << "11144477735"
                                     << "";
        // The first sum is 210, remainder 1, and 11 - 1 = 10 does not fit one digit, so 0 is used.
        // The second sum is 255, remainder 2, giving 9.
        QTest::newRow("valid CPF, remainder 1 gives 0") << "123.456.789-09" << true << "12345678909"
                                                        << "";
        QTest::newRow("CPF last digit changed") << "529.982.247-26" << true << ""
                                                << "CPF Inválido";
        QTest::newRow("CPF first check digit changed") << "529.982.247-35" << true << ""
                                                       << "CPF Inválido";
        // The base now sums to 297, a multiple of 11, which calls for 0 where the text has 2.
        QTest::newRow("CPF base digit changed") << "529.982.248-25" << true << ""
                                                << "CPF Inválido";
        // CNPJ weights run 5 to 2 and then 9 to 2: the sum 102 leaves 3, giving 8. The second pass
        // starts at 6 and sums to 120, which leaves 10, giving 1.
        QTest::newRow("valid CNPJ") << "11.222.333/0001-81" << false << "11222333000181"
                                    << "";
        // The second sum is 187, exactly 17 times 11; remainder 0 also gives the digit 0.
        QTest::newRow("valid CNPJ, check digit 0") << "45.723.174/0001-10" << false << "45723174000110"
                                                   << "";
        QTest::newRow("CNPJ last digit changed") << "11.222.333/0001-82" << false << ""
                                                 << "CNPJ Inválido";
        QTest::newRow("CNPJ first check digit changed") << "11.222.333/0001-71" << false << ""
                                                        << "CNPJ Inválido";
        QTest::newRow("CNPJ base digit changed") << "11.222.333/0002-81" << false << ""
                                                 << "CNPJ Inválido";
        // Repeated digits have no rule of their own: a sum of 0 gives the digits 0 and 0, so the
        // number is accepted.
        QTest::newRow("CPF of zeros") << "000.000.000-00" << true << "00000000000"
                                      << "";
        QTest::newRow("CNPJ of zeros") << "00.000.000/0000-00" << false << "00000000000000"
                                       << "";
        // The sums 486 and 585 both leave 2, giving 9 twice, so this one passes by arithmetic too.
        QTest::newRow("CPF of nines") << "999.999.999-99" << true << "99999999999"
                                      << "";

        // what the masked length lets through
        QTest::newRow("mask characters misplaced") << "529.982.247-2." << true << ""
                                                   << "Número CPF/CNPJ inválido";
        // Fourteen bare digits happen to be as long as a masked CPF. After the length test, the
        // number of characters left decides which check applies, not the isCpf flag.
        QTest::newRow("14 bare digits in the CPF kind are a CNPJ") << "11222333000181" << true << "11222333000181"
                                                                   << "";
        // The letter is not removed with the mask, so 11 characters remain and the CPF check
        // refuses them.
        QTest::newRow("letter in a CPF") << "529.982.247-2a" << true << ""
                                         << "CPF Inválido";
        // Blanks are not removed either: 14 characters remain and are judged as a CNPJ, hence that
        // message for a CPF field.
        QTest::newRow("blanks in place of the mask") << "529 982 247 25" << true << ""
                                                     << "CNPJ Inválido";
    }

    void validateDocument() {
        QFETCH(QString, text);
        QFETCH(bool, isCpf);
        QFETCH(QString, digits);
        QFETCH(QString, message);
        try {
            const QString result = ValidateDocument(text, isCpf);
            // Tested before the digits, so a row accepted by mistake reports the error that was
            // expected instead of a plain mismatch.
            QVERIFY2(message.isEmpty(), qPrintable(QStringLiteral("accepted, expected: ") + message));
            QCOMPARE(result, digits);
        } catch (const ScpcError& e) {
            // A valid row that is refused fails here as well, because its message is empty.
            QCOMPARE(e.message(), message);
        }
    }

    // The company table as the field leaves it: numeric and alphanumeric CNPJs, valid and not.
    void validateCnpj_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        // The same table feeds the mask test in tst_format.cpp: there typed must become shown,
        // here shown must become bare or be refused.
        for (const CnpjCase& c : CnpjCases())
            QTest::newRow(c.tag) << c.shown << c.bare << c.message;
    }

    void validateCnpj() {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QFETCH(QString, message);
        try {
            QCOMPARE(ValidateDocument(text, false), digits);
            QVERIFY2(message.isEmpty(), qPrintable(QStringLiteral("accepted, expected: ") + message));
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // What the check alone admits, whatever reaches it: letters only in a CNPJ's first 12 places, in
    // capitals (the field writes them so); a CPF stays all digits.
    void checkDocumentCharacters_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("message");
        // A character counts as its code minus 48, so A is 17 and E is 21. The sums are 459,
        // remainder 8, giving 3, and 424, remainder 6, giving 5.
        QTest::newRow("alphanumeric CNPJ") << "12ABC34501DE35" << "";
        // Z counts 42: the sums 2436 and 2616 leave 5 and 9, giving 6 and 2.
        QTest::newRow("largest letter values") << "ZZZZZZZZZZZZ62" << "";
        // The base gives 3 and then 7; the last place holds a letter, which is not admitted there.
        QTest::newRow("letter on a check digit") << "0000000000AA3A" << "CNPJ Inválido";
        QTest::newRow("letter past the base") << "12ABC34501DEA5" << "CNPJ Inválido";
        // The rows below carry the check digits their characters would give by the same arithmetic
        // ("a" = 49, "@" = 16, "Á" = 145), so only the admitted characters refuse them.
        QTest::newRow("lower case letters") << "12abc34501de05" << "CNPJ Inválido";
        QTest::newRow("accented capital") << QStringLiteral("12ÁBC34501DE48") << "CNPJ Inválido";
        QTest::newRow("character between digits and capitals") << "12@BC34501DE63" << "CNPJ Inválido";
        QTest::newRow("letter in a CPF") << "5299822472A" << "CPF Inválido";
        // With A as 17 the sums are 415 and 481, both leaving 8, so 33 would fit; the letter alone
        // is the reason for refusal.
        QTest::newRow("CPF with a letter, its digits computed") << "A2998224733" << "CPF Inválido";
    }

    void checkDocumentCharacters() {
        QFETCH(QString, digits);
        QFETCH(QString, message);
        try {
            // Success is a true result, while the refusals in this table come as exceptions.
            QVERIFY(CheckDocumentDigits(digits));
            QVERIFY2(message.isEmpty(), qPrintable(QStringLiteral("accepted, expected: ") + message));
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // The lengths sit around the two accepted ones, 11 and 14; the length alone picks the check,
    // so other lengths get the message that names neither kind.
    void checkDocumentDigitsLength_data() {
        QTest::addColumn<QString>("digits");
        QTest::newRow("empty") << "";
        QTest::newRow("10 digits") << "5299822472";
        QTest::newRow("12 digits") << "112223330001";
        QTest::newRow("15 digits") << "112223330001810";
    }

    void checkDocumentDigitsLength() {
        QFETCH(QString, digits);
        try {
            CheckDocumentDigits(digits);
            QFAIL("accepted");
        } catch (const ScpcError& e) {
            QCOMPARE(e.message(), QStringLiteral("Número CPF/CNPJ inválido"));
        }
    }

    void resetComplementDataClearsAnEarlierConsultation() {
        ComplementData data;
        // Each text starts with a value that is no default, so a field the reset forgets shows up
        // below. A new field belongs in this list and in the checks after the call.
        for (QString* field : {&data.Banco, &data.Agencia, &data.Conta, &data.C2, &data.Cheque, &data.C3,
                               &data.Quantidade, &data.DataCheque, &data.Valor, &data.CEP, &data.DDD, &data.Fone,
                               &data.RG, &data.Email, &data.Nascimento, &data.Razao})
            *field = QStringLiteral("x");
        // Neither 0 nor the expected -1, so a reset that skips it cannot pass.
        data.ScoreOption = 2;
        for (bool* option :
             {&data.QuadroSocial, &data.QuadroSocialRestr, &data.Participacao, &data.ParticipacaoRestr, &data.Decisao,
              &data.Faturamento, &data.LinhaCredito, &data.Anvisa, &data.MesmoEndereco, &data.FolhaCheque})
            *option = true;

        ResetComplementData(data);

        QCOMPARE(data.Quantidade, QStringLiteral("1"));
        QCOMPARE(data.Valor, QStringLiteral("0,00"));
        QCOMPARE(data.ScoreOption, -1);
        // Quantidade and Valor are left out because they return to "1" and "0,00", not to empty.
        for (const QString* field :
             {&data.Banco, &data.Agencia, &data.Conta, &data.C2, &data.Cheque, &data.C3, &data.DataCheque, &data.CEP,
              &data.DDD, &data.Fone, &data.RG, &data.Email, &data.Nascimento, &data.Razao})
            QVERIFY(field->isEmpty());
        for (const bool* option :
             {&data.QuadroSocial, &data.QuadroSocialRestr, &data.Participacao, &data.ParticipacaoRestr, &data.Decisao,
              &data.Faturamento, &data.LinhaCredito, &data.Anvisa, &data.MesmoEndereco, &data.FolhaCheque})
            QVERIFY(!*option);
    }
};

// No GUI application is created; the rules work on plain strings and need no window.
QTEST_GUILESS_MAIN(TestDocumentRules)
#include "tst_documentrules.moc"
