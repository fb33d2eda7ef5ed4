/*
 * Checks the fixed-width line that a consultation sends over the socket, the masked copy kept of
 * it, and the helpers that shape single fields. A test starts from resetInput(), changes some
 * values, and compares the result with a line put together from resetHead() and resetTail() or
 * written out in the row. Each test slot takes its rows from the slot of the same name ending in
 * _data. Values that cannot be read, or that are too long to be cut or trimmed, must raise
 * ScpcError, and the text of that error is checked as well.
 */
#include "CnpjCases.h"
#include "controller/ScpcError.h"
#include "scpc/socket/SocketRequest.h"

#include <QTest>

// QTest columns and QFETCH carry values through Qt's meta-type system, so the struct is declared
// to it before the first addColumn. The macro specialises a Qt template, which is why it stands
// outside the namespaces and spells out scpc::.
Q_DECLARE_METATYPE(scpc::SocketRequestInput)

using namespace scpc;

namespace {

QString blanks(int n) {
    return QString(n, u' ');
}
QString zeros(int n) {
    return QString(n, u'0');
}

// A CPF consultation of a store whose configuration is filled, with every complementary value as a new
// consultation starts.
SocketRequestInput resetInput() {
    // Whatever is not set here keeps its starting value, and resetTail() depends on that: quantity
    // 1, no score option chosen, the rest empty. A1 differs from the fixed codes of options 0 to
    // 3, so its presence in a line shows that the default was used.
    SocketRequestInput in;
    in.OperatorName = QStringLiteral("MARIA SOUZA");
    in.MemberCode = QStringLiteral("4471");
    in.SocketPassword = QStringLiteral("pw3x");
    in.DefaultScoreCode = QStringLiteral("A1");
    in.ConsultationCode = QStringLiteral("S012");
    in.DocumentDigits = QStringLiteral("52998224725");
    in.IsCpf = true;
    return in;
}

// Fields 1 to 7 of resetInput(), 67 characters.
QString resetHead() {
    // The widths add up as 6 + 2 + 15 + 8 + 8 + 8 + 20 = 67. The member code is padded with zeros
    // on the left, the name, password, code and document with blanks on the right. The document
    // starts after 47 characters, so left(47) lets a row replace it alone.
    return QStringLiteral("CSR10C") + QStringLiteral("04") + QStringLiteral("MARIA SOUZA    ") +
           QStringLiteral("00004471") + QStringLiteral("pw3x    ") + QStringLiteral("S012    ") +
           QStringLiteral("CPF52998224725      ");
}

// resetInput() with one change.
template <typename Change>
SocketRequestInput resetInputWith(Change change) {
    // The change is applied to a fresh local copy, so one row cannot influence another. The
    // template parameter accepts a lambda with an auto& parameter directly.
    SocketRequestInput in = resetInput();
    change(in);
    return in;
}

// Fields 8 to 22 with every complementary value at its reset state.
QString resetTail(const QString& score = QStringLiteral("A1")) {
    // In order: 40 blanks, name 50, birth date 8, cheque date 8, cheque 33, quantity 1, score 2,
    // amount 11, e-mail 50, area code 4, phone 9, postcode 8, then 1 and 8 blanks. That makes 233,
    // and 300 with the head. A score that is not two characters long would shift all that follows
    // it.
    return blanks(40) + blanks(50) + zeros(8) + zeros(8) + zeros(33) + QStringLiteral("1") + score + zeros(11) +
           blanks(50) + zeros(4) + zeros(9) + zeros(8) + blanks(1) + blanks(8);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. It calls the matching _data slot
// first to fill the table, then the test slot once per row.
class TestSocketRequest : public QObject {
    Q_OBJECT

private slots:
    void wholeLine_data();
    void wholeLine();
    void badDateOrAmountStopsTheLine_data();
    void badDateOrAmountStopsTheLine();
    void overlongValueStopsTheLine_data();
    void overlongValueStopsTheLine();
    void storedCopyHidesOnlyThePassword_data();
    void storedCopyHidesOnlyThePassword();
    void campoData_data();
    void campoData();
    void campoValor_data();
    void campoValor();
    void campoScore_data();
    void campoScore();
    void completarEsquerda_data();
    void completarEsquerda();
    void campoCheque_data();
    void campoCheque();
};

void TestSocketRequest::wholeLine_data() {
    QTest::addColumn<SocketRequestInput>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cpf, values at reset") << resetInput() << resetHead() + resetTail();

    {
        SocketRequestInput in = resetInput();
        // The type prefix grows with the document: CNPJ and 14 characters take 18 places and leave
        // two blanks, while CPF and 11 digits take 14 and leave six.
        in.IsCpf = false;
        in.DocumentDigits = QStringLiteral("11222333000181");
        QTest::newRow("cnpj fills 18 of 20")
            << in << resetHead().left(47) + QStringLiteral("CNPJ11222333000181  ") + resetTail();
    }
    // Every valid company document of the shared table, letters included, in the 14 places after "CNPJ".
    for (const scpc::test::CnpjCase& c : scpc::test::CnpjCases()) {
        // An entry with an empty bare form has no document to place. Its expected line would come
        // out 14 characters short, at 286 instead of 300.
        if (c.bare.isEmpty())
            continue;
        SocketRequestInput in = resetInput();
        in.IsCpf = false;
        in.DocumentDigits = c.bare;
        QTest::addRow("cnpj table: %s", c.tag)
            << in << resetHead().left(47) + QStringLiteral("CNPJ") + c.bare + QStringLiteral("  ") + resetTail();
    }
    {
        // The name is cut. The member code is not, but zeros in front of it carry nothing and give way.
        SocketRequestInput in = resetInput();
        in.OperatorName = QStringLiteral("FRANCISCO DE ASSIS PEREIRA");
        in.MemberCode = QStringLiteral("0012345678");
        // The name ends after 15 characters, at "FRANCISCO DE AS". The member code has ten
        // characters and loses its two leading zeros, so it fills its 8 places exactly and the
        // password keeps its position.
        QTest::newRow("long name cut, member code's extra leading zeros dropped")
            << in
            << QStringLiteral("CSR10C04FRANCISCO DE AS12345678pw3x    S012    CPF52998224725      ") + resetTail();
    }
    {
        // Password and consultation code are cut without an error. A member code with too many
        // significant digits is treated differently: it stops the line, as the rows for overlong
        // values show.
        SocketRequestInput in = resetInput();
        in.SocketPassword = QStringLiteral("senhamuitolonga");
        in.ConsultationCode = QStringLiteral("CODIGO-LONGO");
        QTest::newRow("password and code cut at 8")
            << in
            << QStringLiteral("CSR10C04MARIA SOUZA    00004471senhamuiCODIGO-LCPF52998224725      ") + resetTail();
    }
    {
        SocketRequestInput in = resetInput();
        // Each missing setting leaves its own filler at full width, 8 zeros, 8 blanks and "00", so
        // the fields behind it stay in place.
        in.MemberCode.clear();
        in.SocketPassword.clear();
        in.DefaultScoreCode.clear();
        QTest::newRow("empty configuration: zeros, blanks, score 00")
            << in
            << QStringLiteral("CSR10C04MARIA SOUZA    00000000        S012    CPF52998224725      ") +
                   resetTail(QStringLiteral("00"));
    }
    {
        // Numbers are padded on the left with zeros and texts on the right with blanks: bank 1
        // becomes 001, agency 234 becomes 00234, and the 17 letters of the name are followed by 33
        // blanks. The amount 123,45 is written as 12345 cents in 11 places.
        SocketRequestInput in = resetInput();
        ComplementData& c = in.Complement;
        c.Razao = QStringLiteral("JOAO BATISTA LIMA");
        c.Nascimento = QStringLiteral("05/01/1980");
        c.DataCheque = QStringLiteral("15/12/2026");
        c.Banco = QStringLiteral("1");
        c.Agencia = QStringLiteral("234");
        c.Conta = QStringLiteral("56789");
        c.C2 = QStringLiteral("3");
        c.Cheque = QStringLiteral("123456");
        c.C3 = QStringLiteral("7");
        c.Quantidade = QStringLiteral("2");
        // A chosen option wins over the configured code, so 57 is expected here and not A1.
        c.ScoreOption = 2;
        c.Valor = QStringLiteral("123,45");
        c.Email = QStringLiteral("joao@example.com");
        c.DDD = QStringLiteral("11");
        c.Fone = QStringLiteral("987654321");
        c.CEP = QStringLiteral("1310100");
        QTest::newRow("every complementary value")
            << in
            << resetHead() + blanks(40) + QStringLiteral("JOAO BATISTA LIMA") + blanks(33) + QStringLiteral("05011980") +
                   QStringLiteral("15122026") + QStringLiteral("001") + QStringLiteral("00234") +
                   QStringLiteral("000000000056789") + QStringLiteral("3") + QStringLiteral("00123456") +
                   QStringLiteral("7") + QStringLiteral("2") + QStringLiteral("57") + QStringLiteral("00000012345") +
                   QStringLiteral("joao@example.com") + blanks(34) + QStringLiteral("0011") +
                   QStringLiteral("987654321") + QStringLiteral("01310100") + blanks(9);
    }
    {
        // A known customer's postcode as the lookup fills it in, and a telephone typed with its
        // punctuation: only the digits go, each in its own field.
        SocketRequestInput in = resetInput();
        in.Complement.DDD = QStringLiteral("(19)");
        in.Complement.Fone = QStringLiteral("98765-4321");
        in.Complement.CEP = QStringLiteral("13.015002");
        // Option 0 is a choice too. It gives 00 and does not fall back to the configured A1.
        in.Complement.ScoreOption = 0;
        const QString expected = resetHead() + blanks(40) + blanks(50) + zeros(8) + zeros(8) + zeros(33) +
                                 QStringLiteral("1") + QStringLiteral("00") + zeros(11) + blanks(50) +
                                 QStringLiteral("0019") + QStringLiteral("987654321") + QStringLiteral("13015002") +
                                 blanks(9);
        QTest::newRow("known customer's postcode, punctuated phone") << in << expected;
    }
    {
        SocketRequestInput in = resetInput();
        in.Complement.DDD = QStringLiteral("11");
        // Without the blank eight digits remain, so a single zero goes in front to reach nine:
        // 032345678.
        in.Complement.Fone = QStringLiteral("3234 5678");
        in.Complement.CEP = QStringLiteral("01310-100");
        // Two characters for a one-character field, yet no error: the leading zero is given up and
        // 3 fits.
        in.Complement.Quantidade = QStringLiteral("03");
        QTest::newRow("blank in the phone, hyphen in the postcode, quantity with a leading zero")
            << in
            << resetHead() + blanks(40) + blanks(50) + zeros(8) + zeros(8) + zeros(33) + QStringLiteral("3") +
                   QStringLiteral("A1") + zeros(11) + blanks(50) + QStringLiteral("0011") +
                   QStringLiteral("032345678") + QStringLiteral("01310100") + blanks(9);
    }
    {
        SocketRequestInput in = resetInput();
        // The company name is cut at 50 like the operator's name at 15, without an error. In the
        // expected text zeros(21) stands for area code, phone and postcode together, 4 + 9 + 8.
        in.Complement.Razao = QStringLiteral("EMPRESA COM UM NOME COMERCIAL MUITO MAIOR QUE CINQUENTA LETRAS");
        in.Complement.Valor = QStringLiteral("1.234,56");
        in.Complement.ScoreOption = 3;
        QTest::newRow("name cut at 50, grouped amount")
            << in
            << resetHead() + blanks(40) + QStringLiteral("EMPRESA COM UM NOME COMERCIAL MUITO MAIOR QUE CINQ") +
                   zeros(8) + zeros(8) + zeros(33) + QStringLiteral("1") + QStringLiteral("19") +
                   QStringLiteral("00000123456") + blanks(50) + zeros(21) + blanks(9);
    }
}

void TestSocketRequest::wholeLine() {
    QFETCH(SocketRequestInput, input);
    QFETCH(QString, expected);
    const QString line = MontarRequisicaoSocket(input);
    QCOMPARE(line, expected);
    // The two texts are equal at this point, so the length also tests the expected side. A row
    // whose padding was miscounted fails here even if the builder made the same mistake.
    QCOMPARE(line.size(), 300);
}

void TestSocketRequest::badDateOrAmountStopsTheLine_data() {
    // Each row spoils one value and leaves the others acceptable. The last column is the text that
    // the error has to quote.
    QTest::addColumn<QString>("nascimento");
    QTest::addColumn<QString>("dataCheque");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("named");

    QTest::newRow("birth date that does not exist") << "31/02/1980" << "" << "0,00" << "31/02/1980";
    // The second character is the letter O, not a zero.
    QTest::newRow("cheque date with letters") << "" << "1O/10/2026" << "0,00" << "1O/10/2026";
    QTest::newRow("amount with letters") << "" << "" << "12,3a" << "12,3a";
    // A thousands point must be followed by three digits, so 1.23,00 is refused while 12.345,60 is
    // accepted in campoValor().
    QTest::newRow("amount badly grouped") << "" << "" << "1.23,00" << "1.23,00";
}

void TestSocketRequest::badDateOrAmountStopsTheLine() {
    QFETCH(QString, nascimento);
    QFETCH(QString, dataCheque);
    QFETCH(QString, valor);
    QFETCH(QString, named);
    SocketRequestInput in = resetInput();
    in.Complement.Nascimento = nascimento;
    in.Complement.DataCheque = dataCheque;
    in.Complement.Valor = valor;
    try {
        MontarRequisicaoSocket(in);
        // Reached when no exception came. QFAIL records the failure and returns from the slot.
        QFAIL("the line was built from a value that is no date or number");
    } catch (const ScpcError& error) {
        // The apostrophes belong to the search, so the message must quote the value exactly as it
        // was typed.
        QVERIFY2(error.message().contains(u'\'' + named + u'\''), qPrintable(error.message()));
    }
}

void TestSocketRequest::overlongValueStopsTheLine_data() {
    QTest::addColumn<SocketRequestInput>("input");
    QTest::addColumn<QString>("message");
    // Rows give the part of the message that differs, and the shared ending, which says that
    // nothing was sent, is added here.
    const auto row = [](const char* name, SocketRequestInput in, const QString& message) {
        QTest::newRow(name) << in << message + QStringLiteral(": a consulta não foi enviada.");
    };

    // There is no leading zero to give up in 123456789, so nine significant digits meet eight
    // places. Cutting it, as is done with a name, would send the code of another member.
    row("member code", resetInputWith([](auto& in) { in.MemberCode = QStringLiteral("123456789"); }),
        QStringLiteral("O código de associado do SCPC (configuração 126) tem mais de 8 posições ('123456789')"));
    row("bank", resetInputWith([](auto& in) { in.Complement.Banco = QStringLiteral("1234"); }),
        QStringLiteral("O banco do cheque tem mais de 3 posições ('1234')"));
    row("agency", resetInputWith([](auto& in) { in.Complement.Agencia = QStringLiteral("123456"); }),
        QStringLiteral("A agência do cheque tem mais de 5 posições ('123456')"));
    row("account", resetInputWith([](auto& in) { in.Complement.Conta = QStringLiteral("1234567890123456"); }),
        QStringLiteral("A conta do cheque tem mais de 15 posições ('1234567890123456')"));
    row("account check digit", resetInputWith([](auto& in) { in.Complement.C2 = QStringLiteral("12"); }),
        QStringLiteral("O dígito da conta do cheque tem mais de 1 posição ('12')"));
    row("cheque number", resetInputWith([](auto& in) { in.Complement.Cheque = QStringLiteral("123456789"); }),
        QStringLiteral("O número do cheque tem mais de 8 posições ('123456789')"));
    row("cheque check digit", resetInputWith([](auto& in) { in.Complement.C3 = QStringLiteral("10"); }),
        QStringLiteral("O dígito do número do cheque tem mais de 1 posição ('10')"));
    // The complement window takes up to three digits here.
    row("number of cheques", resetInputWith([](auto& in) { in.Complement.Quantidade = QStringLiteral("12"); }),
        QStringLiteral("A quantidade de cheques tem mais de 1 posição ('12')"));
    // The amount is 100000000000 in cents, twelve digits for eleven places. The largest that fits
    // is 999.999.999,99, which is 99999999999 cents.
    row("amount of twelve digits in cents",
        resetInputWith([](auto& in) { in.Complement.Valor = QStringLiteral("1.000.000.000,00"); }),
        QStringLiteral("O valor '1.000.000.000,00' é maior que o SCPC aceita (até 999.999.999,99)"));
    row("area code", resetInputWith([](auto& in) { in.Complement.DDD = QStringLiteral("12345"); }),
        QStringLiteral("O DDD do telefone tem mais de 4 dígitos ('12345')"));
    // Area code, phone and postcode are measured in digits after the punctuation is gone: this
    // phone has 11 digits for 9 places. The message still quotes the text as typed.
    row("phone typed with its area code",
        resetInputWith([](auto& in) { in.Complement.Fone = QStringLiteral("(11) 98765-4321"); }),
        QStringLiteral("O telefone tem mais de 9 dígitos ('(11) 98765-4321')"));
    row("postcode", resetInputWith([](auto& in) { in.Complement.CEP = QStringLiteral("13.015-0021"); }),
        QStringLiteral("O CEP tem mais de 8 dígitos ('13.015-0021')"));
}

void TestSocketRequest::overlongValueStopsTheLine() {
    QFETCH(SocketRequestInput, input);
    QFETCH(QString, message);
    // The copy kept with the consultation is refused like the line that would have gone out.
    for (QString (*build)(const SocketRequestInput&) : {&MontarRequisicaoSocket, &RequisicaoSocketParaGravar}) {
        try {
            build(input);
            // This returns from the slot, so if the first builder accepts the value, the second is
            // not tried for that row.
            QFAIL("a value longer than its field was let through");
        } catch (const ScpcError& error) {
            // The whole message is compared, so field name, limit and quoted value must all be
            // right.
            QCOMPARE(error.message(), message);
        }
    }
}

void TestSocketRequest::storedCopyHidesOnlyThePassword_data() {
    QTest::addColumn<QString>("memberCode");

    QTest::newRow("short member code") << "4471";
    // Only leading zeros beyond its width: the password stays where the bureau looks for it.
    QTest::newRow("member code with extra leading zeros") << "0001234567";
}

void TestSocketRequest::storedCopyHidesOnlyThePassword() {
    QFETCH(QString, memberCode);
    // The fields before the password take 6 + 2 + 15 + 8 = 31 characters. If a ten-character
    // member code went out uncut, the password would start at 33, and a mask laid over places 31
    // to 38 would leave its last two characters readable.
    const int passwordAt = 31; // 0-based
    SocketRequestInput in = resetInput();
    in.MemberCode = memberCode;
    // Eight characters fill the field without cutting or padding, so the password can be searched
    // for whole in both texts.
    in.SocketPassword = QStringLiteral("s3gr3d0!");
    const QString sent = MontarRequisicaoSocket(in);
    const QString stored = RequisicaoSocketParaGravar(in);
    // This confirms the offset on the real line first. The comparisons on the stored copy below
    // rest on it.
    QCOMPARE(sent.mid(passwordAt, 8), QStringLiteral("s3gr3d0!"));
    QVERIFY(!stored.contains(QStringLiteral("s3gr3d0!")));
    QCOMPARE(stored.size(), sent.size());
    QCOMPARE(stored.mid(passwordAt, 8), QStringLiteral("********"));
    // Before and after the eight masked places the two texts must agree, so the stored copy can be
    // read with the same offsets as the line sent.
    QCOMPARE(stored.left(passwordAt), sent.left(passwordAt));
    QCOMPARE(stored.mid(passwordAt + 8), sent.mid(passwordAt + 8));
}

void TestSocketRequest::campoData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "00000000";
    // The first character decides. A blank there counts as no date, and the valid date behind it
    // is not read.
    QTest::newRow("blank first, even before a date") << " 05/01/1980" << "00000000";
    QTest::newRow("date") << "05/01/1980" << "05011980";
    QTest::newRow("leap day") << "29/02/2024" << "29022024";
    // Day and month of one digit are accepted and gain a leading zero, which keeps the result at
    // eight digits.
    QTest::newRow("short date") << "5/1/1980" << "05011980";
}

void TestSocketRequest::campoData() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CampoData(text), expected);
}

void TestSocketRequest::campoValor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "00000000000";
    QTest::newRow("zero") << "0,00" << "00000000000";
    // A negative amount goes out as zero and raises no error, unlike text that is not a number.
    QTest::newRow("negative") << "-15,00" << "00000000000";
    QTest::newRow("cents") << "123,45" << "00000012345";
    QTest::newRow("below one") << "0,05" << "00000000005";
    QTest::newRow("no decimals") << "7" << "00000000700";
    // Rounding gives 11,00, or 1100 cents. Cutting the third decimal would give 1099.
    QTest::newRow("rounded to cents") << "10,999" << "00000001100";
    QTest::newRow("thousands point") << "12.345,60" << "00001234560";
    // Thousands points are optional, and eleven digits fill the field with no padding left.
    QTest::newRow("eleven digits") << "123456789,99" << "12345678999";
    QTest::newRow("largest amount") << "999.999.999,99" << "99999999999";
}

void TestSocketRequest::campoValor() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CampoValor(text), expected);
}

void TestSocketRequest::campoScore_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("defaultCode");
    QTest::addColumn<QString>("expected");
    // Options 0 to 3 have fixed codes. Z9 as the default makes it visible if one of them wrongly
    // fell back to it.
    QTest::newRow("no score") << 0 << "Z9" << "00";
    QTest::newRow("6 months") << 1 << "Z9" << "07";
    QTest::newRow("12 months") << 2 << "Z9" << "57";
    QTest::newRow("18 months") << 3 << "Z9" << "19";
    // The values -1 and 4 lie just outside the options on either side, and both take the
    // configured code. A shorter code is filled with zeros on the left, so "7" gives 07 and an
    // empty one 00.
    QTest::newRow("not offered") << -1 << "Z9" << "Z9";
    QTest::newRow("unknown option") << 4 << "Z9" << "Z9";
    QTest::newRow("one-character default") << -1 << "7" << "07";
    QTest::newRow("no default") << -1 << "" << "00";
    QTest::newRow("a chosen option needs no default") << 2 << "" << "57";
}

void TestSocketRequest::campoScore() {
    QFETCH(int, option);
    QFETCH(QString, defaultCode);
    QFETCH(QString, expected);
    QCOMPARE(CampoScore(option, defaultCode), expected);
}

void TestSocketRequest::completarEsquerda_data() {
    QTest::addColumn<QString>("text");
    // QTest expects the exact type of the column, so the rows wrap the fill in QChar; a bare u'0'
    // is a char16_t.
    QTest::addColumn<QChar>("fill");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << "12" << QChar(u'0') << 4 << "0012";
    QTest::newRow("empty") << "" << QChar(u'0') << 4 << "0000";
    QTest::newRow("exact") << "1234" << QChar(u'0') << 4 << "1234";
    // Padding adds characters and does not cut. A caller that needs a fixed width has to deal with
    // longer text itself.
    QTest::newRow("longer stays whole") << "12345" << QChar(u'0') << 3 << "12345";
    QTest::newRow("other fill") << "ab" << QChar(u' ') << 3 << " ab";
}

void TestSocketRequest::completarEsquerda() {
    QFETCH(QString, text);
    QFETCH(QChar, fill);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CompletarEsquerda(text, fill, width), expected);
}

void TestSocketRequest::campoCheque_data() {
    QTest::addColumn<QStringList>("values"); // bank, agency, account, C2, cheque, C3
    QTest::addColumn<QString>("expected");
    // The sub-fields are 3 + 5 + 15 + 1 + 8 + 1 = 33 wide, and an empty check digit becomes a zero
    // as well.
    QTest::newRow("empty cheque") << QStringList{"", "", "", "", "", ""} << zeros(33);
    // The check digit X goes through unchanged, so this place is not limited to digits.
    QTest::newRow("each sub-field padded")
        << QStringList{"341", "1", "22", "X", "9", "0"}
        << QStringLiteral("341") + QStringLiteral("00001") + QStringLiteral("000000000000022") + QStringLiteral("X") +
               QStringLiteral("00000009") + QStringLiteral("0");
    // Longer than the sub-field only by its leading zeros: the number is the same.
    QTest::newRow("account with extra leading zeros")
        << QStringList{"1", "2", "0001234567890123", "4", "5", "6"}
        << QStringLiteral("001") + QStringLiteral("00002") + QStringLiteral("001234567890123") + QStringLiteral("4") +
               QStringLiteral("00000005") + QStringLiteral("6");
}

void TestSocketRequest::campoCheque() {
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    ComplementData c;
    // The values are taken by position, so this order has to match the column, and a row needs six
    // entries because the length is not checked.
    c.Banco = values[0];
    c.Agencia = values[1];
    c.Conta = values[2];
    c.C2 = values[3];
    c.Cheque = values[4];
    c.C3 = values[5];
    QCOMPARE(CampoCheque(c), expected);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSocketRequest)
#include "tst_socketrequest.moc"
