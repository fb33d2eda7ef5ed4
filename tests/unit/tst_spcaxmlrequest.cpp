// The SPCA-XML request as the bureau receives it: whole texts compared, piece by piece.
#include "scpc/xml/SpcaXmlRequest.h"
#include "CnpjCases.h"
#include "controller/ScpcError.h"

#include <QDomDocument>
#include <QTest>

using namespace scpc;

namespace {

// The request has no line breaks. Runs of blanks separate the elements and count in the
// comparison: two before VERSAO, four before SOLICITACAO, six before a field. The code and
// password must match those set in Input().
const QString kHead = QStringLiteral("<SPCA-XML>  <VERSAO>20090415</VERSAO>    <SOLICITACAO>"
                                     "      <S-CODIGO>123456</S-CODIGO>      <S-SENHA>Senha#1391</S-SENHA>");
const QString kTail = QStringLiteral("   </SOLICITACAO></SPCA-XML>");

// The code goes in exactly as given, neither trimmed nor padded, so a row can expect "222 " or an
// empty code to come out unchanged.
QString Consulta(const QString& code) {
    return QStringLiteral("      <S-CONSULTA>") + code + QStringLiteral("</S-CONSULTA>");
}

// The product block with its ten switches given as "SNNN..." and the six fixed "N" fields.
QString Product(const QString& switches) {
    // The first ten names follow the order of the flags in SetSwitches(), so one text can both set
    // the switches and predict the elements. Reordering one list alone would pair values with the
    // wrong elements.
    const char* names[] = {"S-DEF-QUADRO-SOCIAL",     "S-DEF-QUADRO-COMRESTRICAO", "S-DEF-PARTICIPACOES",
                           "S-DEF-PART-COMRESTRICAO", "S-DEF-DECISAO",             "S-DEF-FAT-PRESUMIDO",
                           "S-DEF-LIMITE-CREDITO",    "S-DEF-ANVISA",              "S-DEF-EMPR-MESMO-ENDERECO",
                           "S-DEF-CHEQUE",            "S-DEF-SCORE-EMPRESARIAL",   "S-DEF-CADASTRO-BASICO",
                           "S-DEF-CADASTRO-COMPLETO", "S-DEF-RESTRITIVO-BASICO",   "S-DEF-RESTRITIVO-COMPLETO",
                           "S-DEF-COMPORTAMENTO"};
    // Ten switches and six fixed values give one character for each of the 16 names. With nine
    // switches the first fixed N would slide into the tenth element and the last element would be
    // empty.
    const QString values = switches + QStringLiteral("NNNNNN");
    QString text = QStringLiteral("      <S-DEFINE-PRODUTO>");
    for (int i = 0; i < 16; ++i)
        text += QStringLiteral("         <%1>%2</%1>").arg(QLatin1String(names[i]), values.mid(i, 1));
    return text + QStringLiteral("      </S-DEFINE-PRODUTO>");
}

// The document keeps its mask because the request carries it that way. The complement stays as it
// starts, with quantity 1, the other optional values empty and the switches off.
SpcaXmlRequestInput Input(const QString& code, bool cpf = true) {
    SpcaXmlRequestInput input;
    input.MemberCode = QStringLiteral("123456");
    input.XmlPassword = QStringLiteral("Senha#1391");
    input.ConsultationCode = code;
    input.DocumentIsCpf = cpf;
    input.DocumentText = cpf ? QStringLiteral("529.982.247-25") : QStringLiteral("11.222.333/0001-81");
    return input;
}

// Sets the ten switches from a text of ten "S"/"N".
void SetSwitches(ComplementData& c, const QString& s) {
    // Pointers to the members let one loop set all ten. The text needs at least ten characters,
    // since at() must not go past the end, and any character other than S switches off.
    bool* flags[] = {&c.QuadroSocial, &c.QuadroSocialRestr, &c.Participacao, &c.ParticipacaoRestr,
                     &c.Decisao,      &c.Faturamento,       &c.LinhaCredito, &c.Anvisa,
                     &c.MesmoEndereco, &c.FolhaCheque};
    for (int i = 0; i < 10; ++i)
        *flags[i] = s.at(i) == u'S';
}

} // namespace

// Needed before the first addColumn with this type. The short name resolves through the using
// directive above.
Q_DECLARE_METATYPE(SpcaXmlRequestInput)

class TestSpcaXmlRequest : public QObject {
    Q_OBJECT
private slots:
    void wholeRequest_data();
    void wholeRequest();
    void badBirthDate_data();
    void badBirthDate();
    void markupInValuesStaysWellFormed();
    void cnpjTravelsAsShown_data();
    void cnpjTravelsAsShown();
};

void TestSpcaXmlRequest::wholeRequest_data() {
    QTest::addColumn<SpcaXmlRequestInput>("input");
    QTest::addColumn<QString>("expected");

    // The person form starts with an empty S-SOLICITANTE, which the general form does not have.
    const QString personCpf = QStringLiteral("      <S-SOLICITANTE/>      <S-CPF>529.982.247-25</S-CPF>");
    {
        SpcaXmlRequestInput in = Input(QStringLiteral("222"));
        // Characters 1, 2, 6 and 7 are S, N, S, N and turn up in that order in the four elements.
        // The S at 8, 9 and 10 leaves no trace, since this form has no product block.
        SetSwitches(in.Complement, QStringLiteral("SNNNNSNSSS"));
        QTest::newRow("person form reads switches 1, 2, 6, 7")
            << in
            << kHead + Consulta(QStringLiteral("222")) + personCpf +
                   QStringLiteral("      <S-CADASTRO-BASICO>S</S-CADASTRO-BASICO>"
                                  "      <S-CADASTRO-COMPLETO>N</S-CADASTRO-COMPLETO>"
                                  "      <S-LOCALIZACAO>S</S-LOCALIZACAO>      <S-QUALIFICACAO>N</S-QUALIFICACAO>"
                                  "      <S-NUMERO-RESPOSTA>0</S-NUMERO-RESPOSTA>") +
                   kTail;
    }
    {
        // Everything the general form could carry is filled, yet the person form ignores it.
        SpcaXmlRequestInput in = Input(QStringLiteral("222"), false);
        in.Complement.Razao = QStringLiteral("Ignorada");
        in.Complement.DDD = QStringLiteral("11");
        // At places 1, 2, 6 and 7 this is the reverse of the row above, so each of the four
        // elements is seen with both S and N.
        SetSwitches(in.Complement, QStringLiteral("NSNNNNSNNN"));
        QTest::newRow("person form with a CNPJ keeps S-CPF")
            << in
            << kHead + Consulta(QStringLiteral("222")) +
                   QStringLiteral("      <S-SOLICITANTE/>      <S-CPF>11.222.333/0001-81</S-CPF>"
                                  "      <S-CADASTRO-BASICO>N</S-CADASTRO-BASICO>"
                                  "      <S-CADASTRO-COMPLETO>S</S-CADASTRO-COMPLETO>"
                                  "      <S-LOCALIZACAO>N</S-LOCALIZACAO>      <S-QUALIFICACAO>S</S-QUALIFICACAO>"
                                  "      <S-NUMERO-RESPOSTA>0</S-NUMERO-RESPOSTA>") +
                   kTail;
    }
    {
        // After the reset only the quantity "1" is left.
        QTest::newRow("general form after the reset")
            << Input(QStringLiteral("353"))
            << kHead + Consulta(QStringLiteral("353")) +
                   QStringLiteral("      <S-CPF>529.982.247-25</S-CPF>      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>") +
                   Product(QStringLiteral("NNNNNNNNNN")) + kTail;
    }
    // The match with 222 is exact. A trailing blank or a leading zero already leads to the general
    // form, and the code is still sent as it was given.
    for (const QString& code : {QStringLiteral("222 "), QStringLiteral("0222")}) {
        QTest::addRow("code '%s' takes the general form", qPrintable(code))
            << Input(code)
            << kHead + Consulta(code) +
                   QStringLiteral("      <S-CPF>529.982.247-25</S-CPF>      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>") +
                   Product(QStringLiteral("NNNNNNNNNN")) + kTail;
    }
    {
        SpcaXmlRequestInput in = Input(QStringLiteral("621"), false);
        ComplementData& c = in.Complement;
        c.Razao = QStringLiteral("Padaria São João Ltda");
        // The birth date is the one value rewritten here, from 7/3/1984 to 07031984. Agency 0912
        // and phone 3456-7890 go out as typed, without the padding and stripping of the socket
        // line.
        c.Nascimento = QStringLiteral("7/3/1984");
        c.Banco = QStringLiteral("341");
        c.Agencia = QStringLiteral("0912");
        c.Conta = QStringLiteral("45821");
        c.C2 = QStringLiteral("7");
        // The cheque number also brings S-CHEQUE-ORIGEM with the value D, which has no input of
        // its own.
        c.Cheque = QStringLiteral("000123");
        c.C3 = QStringLiteral("4");
        c.Quantidade = QStringLiteral("3");
        c.DDD = QStringLiteral("11");
        c.Fone = QStringLiteral("3456-7890");
        SetSwitches(c, QStringLiteral("SSSSSSSSSS"));
        QTest::newRow("general form, every optional field, in order")
            << in
            << kHead + Consulta(QStringLiteral("621")) +
                   QStringLiteral("      <S-NOME>Padaria São João Ltda</S-NOME>"
                                  "      <S-NASCIMENTO>07031984</S-NASCIMENTO>"
                                  "      <S-CNPJ>11.222.333/0001-81</S-CNPJ>      <S-BANCO>341</S-BANCO>"
                                  "      <S-AGENCIA>0912</S-AGENCIA>      <S-CONTA-CORRENTE>45821</S-CONTA-CORRENTE>"
                                  "      <S-CONTA-DIGITO>7</S-CONTA-DIGITO>      <S-CHEQUE>000123</S-CHEQUE>"
                                  "      <S-CHEQUE-ORIGEM>D</S-CHEQUE-ORIGEM>      <S-CHEQUE-DIGITO>4</S-CHEQUE-DIGITO>"
                                  "      <S-CHEQUE-QTDE>3</S-CHEQUE-QTDE>      <S-DDD-1>11</S-DDD-1>"
                                  "      <S-TELEFONE-1>3456-7890</S-TELEFONE-1>") +
                   Product(QStringLiteral("SSSSSSSSSS")) + kTail;
    }
    {
        // The area code decides for the pair: without it a filled phone is dropped. The quantity
        // starts as 1, so it has to be cleared to show that an empty one is left out.
        SpcaXmlRequestInput in = Input(QStringLiteral("354"));
        in.Complement.Fone = QStringLiteral("98765-4321");
        in.Complement.Quantidade.clear();
        QTest::newRow("phone without area code is left out, empty quantity too")
            << in << kHead + Consulta(QStringLiteral("354")) + QStringLiteral("      <S-CPF>529.982.247-25</S-CPF>") +
                         Product(QStringLiteral("NNNNNNNNNN")) + kTail;
    }
    {
        SpcaXmlRequestInput in = Input(QStringLiteral("354"));
        // The reverse case: an area code alone writes both elements, the phone as an empty one
        // with separate opening and closing tags.
        in.Complement.DDD = QStringLiteral("21");
        in.Complement.Cheque = QStringLiteral("9");
        SetSwitches(in.Complement, QStringLiteral("NSNSNSNSNS"));
        QTest::newRow("area code brings an empty phone; cheque brings its origin")
            << in
            << kHead + Consulta(QStringLiteral("354")) +
                   QStringLiteral("      <S-CPF>529.982.247-25</S-CPF>      <S-CHEQUE>9</S-CHEQUE>"
                                  "      <S-CHEQUE-ORIGEM>D</S-CHEQUE-ORIGEM>      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>"
                                  "      <S-DDD-1>21</S-DDD-1>      <S-TELEFONE-1></S-TELEFONE-1>") +
                   Product(QStringLiteral("NSNSNSNSNS")) + kTail;
    }
    {
        // Input() is bypassed, so this shows the bare defaults: a document marked as CPF, quantity
        // 1 and switches off. Credentials, code and document are written even when empty, while
        // empty optional fields are left out.
        SpcaXmlRequestInput in;
        QTest::newRow("empty credentials and code are written empty")
            << in
            << QStringLiteral("<SPCA-XML>  <VERSAO>20090415</VERSAO>    <SOLICITACAO>"
                              "      <S-CODIGO></S-CODIGO>      <S-SENHA></S-SENHA>") +
                   Consulta(QString()) + QStringLiteral("      <S-CPF></S-CPF>      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>") +
                   Product(QStringLiteral("NNNNNNNNNN")) + kTail;
    }
    {
        SpcaXmlRequestInput in = Input(QStringLiteral("624"), false);
        // Only &, < and > are replaced. Quotes may stand as they are in element text, so the
        // expected name keeps them.
        in.Complement.Razao = QStringLiteral("Irmãos Souza & Filhos <Matriz> \"Ltda\"");
        QTest::newRow("markup in a value is escaped, quotes kept")
            << in
            << kHead + Consulta(QStringLiteral("624")) +
                   QStringLiteral("      <S-NOME>Irmãos Souza &amp; Filhos &lt;Matriz&gt; \"Ltda\"</S-NOME>"
                                  "      <S-CNPJ>11.222.333/0001-81</S-CNPJ>      <S-CHEQUE-QTDE>1</S-CHEQUE-QTDE>") +
                   Product(QStringLiteral("NNNNNNNNNN")) + kTail;
    }
}

void TestSpcaXmlRequest::wholeRequest() {
    QFETCH(SpcaXmlRequestInput, input);
    QFETCH(QString, expected);
    // The comparison covers the whole text, so the order of the elements and the blanks between
    // them matter as much as the values.
    QCOMPARE(BuildSpcaXmlRequest(input), expected);
}

void TestSpcaXmlRequest::badBirthDate_data() {
    QTest::addColumn<QString>("birth");
    QTest::newRow("no such day") << QStringLiteral("31/02/1990");
    QTest::newRow("not a date") << QStringLiteral("abc");
    // The form in which the date is sent is not accepted as input: the separators are required.
    QTest::newRow("without separators") << QStringLiteral("07031984");
}

void TestSpcaXmlRequest::badBirthDate() {
    QFETCH(QString, birth);
    SpcaXmlRequestInput in = Input(QStringLiteral("353"));
    in.Complement.Nascimento = birth;
    try {
        BuildSpcaXmlRequest(in);
        // QFAIL returns from the slot, so the second half below runs after the expected exception.
        QFAIL("a bad birth date must stop the request");
    } catch (const ScpcError& e) {
        QVERIFY2(e.message().contains(birth), qPrintable(e.message()));
    }
    // The person form does not carry the birth date, so it is not read there.
    in.ConsultationCode = QStringLiteral("222");
    // The same input still holds the bad date, and only the code has changed. That the request is
    // built at all shows that the date was not looked at.
    QVERIFY(BuildSpcaXmlRequest(in).contains(QStringLiteral("<S-CPF>529.982.247-25</S-CPF>")));
}

void TestSpcaXmlRequest::markupInValuesStaysWellFormed() {
    // Whatever the operator or the customer file put in the values, the bureau gets a document it can
    // parse and reads back the same texts (control characters XML cannot carry are dropped).
    SpcaXmlRequestInput in = Input(QStringLiteral("621"), false);
    in.MemberCode = QStringLiteral("12<3");
    // The sequence ]]> may not stand in element text as it is, so the > has to be escaped too.
    in.XmlPassword = QStringLiteral("a&b]]>c");
    // The two control characters must vanish, while the é after them stays. A hex escape takes in
    // every hex digit that follows, so \x1F is ended here by the backslash of the next escape.
    in.Complement.Razao = QStringLiteral("A & B <b>Com\x01\x1F\u00e9rcio</b> ]]> '\"");
    // Unescaped, this would open a comment and swallow the elements after it.
    in.Complement.Banco = QStringLiteral("<!--");
    // XML forbids a reference to character 0, so the & has to be escaped for the four characters
    // to come back as plain text.
    in.Complement.DDD = QStringLiteral("&#0;");
    QDomDocument doc;
    QString message;
    // A request that is not well formed fails here, and the parser's message is shown as the
    // reason.
    QVERIFY2(doc.setContent(BuildSpcaXmlRequest(in), &message), qPrintable(message));
    // A missing element gives a null QDomElement with empty text, so the comparisons below would
    // fail rather than crash.
    const QDomElement request = doc.documentElement().firstChildElement(QStringLiteral("SOLICITACAO"));
    QCOMPARE(request.firstChildElement(QStringLiteral("S-CODIGO")).text(), in.MemberCode);
    QCOMPARE(request.firstChildElement(QStringLiteral("S-SENHA")).text(), in.XmlPassword);
    QCOMPARE(request.firstChildElement(QStringLiteral("S-NOME")).text(),
             QStringLiteral("A & B <b>Com\u00e9rcio</b> ]]> '\""));
    QCOMPARE(request.firstChildElement(QStringLiteral("S-BANCO")).text(), in.Complement.Banco);
    QCOMPARE(request.firstChildElement(QStringLiteral("S-DDD-1")).text(), in.Complement.DDD);
}


void TestSpcaXmlRequest::cnpjTravelsAsShown_data() {
    QTest::addColumn<QString>("shown");
    // Entries with an empty bare form are skipped, as in the socket test, and the tag names the
    // row in the output.
    for (const scpc::test::CnpjCase& c : scpc::test::CnpjCases())
        if (!c.bare.isEmpty())
            QTest::newRow(c.tag) << c.shown;
}

// The document element holds the field's 18 characters, letters and mask included, in both forms.
void TestSpcaXmlRequest::cnpjTravelsAsShown() {
    QFETCH(QString, shown);
    SpcaXmlRequestInput in = Input(QStringLiteral("621"), false);
    in.DocumentText = shown;
    QVERIFY(BuildSpcaXmlRequest(in).contains(QStringLiteral("      <S-CNPJ>") + shown + QStringLiteral("</S-CNPJ>")));
    // The code alone selects the form. The document is still marked as a CNPJ, yet the person form
    // writes it in S-CPF.
    in.ConsultationCode = kPersonRequestCode;
    QVERIFY(BuildSpcaXmlRequest(in).contains(QStringLiteral("      <S-CPF>") + shown + QStringLiteral("</S-CPF>")));
}

// No display is needed, because this main creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestSpcaXmlRequest)
#include "tst_spcaxmlrequest.moc"
