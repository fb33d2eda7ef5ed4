#include "controller/Controller.Tools.h"
#include "scpc/xml/AnswerIndex.h"

#include <QTest>

using namespace scpc;

class TestTools : public QObject {
    Q_OBJECT

private slots:
    void copy_data();
    void copy();
    void ehNumero_data();
    void ehNumero();
    void removerPontuacao_data();
    void removerPontuacao();
    void removerZerosEsquerda_data();
    void removerZerosEsquerda();
    void completarDireita_data();
    void completarDireita();
    void completarZerosEsquerda_data();
    void completarZerosEsquerda();
    void replicar_data();
    void replicar();
    void converterDataMes_data();
    void converterDataMes();
    void parteTelefone_data();
    void parteTelefone();
    void humanizeNameDashRuns_data();
    void humanizeNameDashRuns();
    void shownAddress_data();
    void shownAddress();
};

void TestTools::copy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("middle") << "abcdef" << 2 << 3 << "bcd";
    QTest::newRow("runs past the end") << "abcdef" << 5 << 10 << "ef";
    QTest::newRow("starts past the end") << "abc" << 4 << 1 << "";
    QTest::newRow("zero count") << "abc" << 1 << 0 << "";
}

void TestTools::copy() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Copy(text, position, count), expected);
}

void TestTools::ehNumero_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("integer") << "123" << true;
    QTest::newRow("thousands dots and decimal comma") << "1.234.567,89" << true;
    QTest::newRow("negative") << "-5,5" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("only dots") << "..." << false;
    QTest::newRow("trailing letter") << "12a" << false;
    QTest::newRow("two decimal commas") << "1,234,5" << false;
    QTest::newRow("placeholder of a missing answer") << "_" << false;
    QTest::newRow("exponent is no amount") << "1e5" << false;
}

void TestTools::ehNumero() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(EhNumero(text), expected);
}

void TestTools::removerPontuacao_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("semPontos");
    QTest::addColumn<QString>("semTracoBarra");
    QTest::addColumn<QString>("semPontuacao");
    QTest::newRow("cpf") << "123.456.789-01"
                         << "123456789-01"
                         << "123.456.78901"
                         << "12345678901";
    QTest::newRow("cnpj") << "12.345.678/0001-95"
                          << "12345678/0001-95"
                          << "12.345.678000195"
                          << "12345678000195";
    QTest::newRow("other characters keep their order") << "a-b/c.d e"
                                                       << "a-b/cd e"
                                                       << "abc.d e"
                                                       << "abcd e";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void TestTools::removerPontuacao() {
    QFETCH(QString, text);
    QFETCH(QString, semPontos);
    QFETCH(QString, semTracoBarra);
    QFETCH(QString, semPontuacao);
    QCOMPARE(RemoverPontuacao(text), semPontuacao);
    QCOMPARE(RemoverPontos(text), semPontos);
    QCOMPARE(RemoverTracoBarra(text), semTracoBarra);
}

void TestTools::removerZerosEsquerda_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zeros and trailing blanks") << "000120  "
                                               << "120";
    QTest::newRow("only zeros keeps one") << "0000"
                                          << "0";
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("leading blanks go with the zeros") << " 0 0 7"
                                                      << "7";
    QTest::newRow("inner zeros and blanks stay") << "0010 02"
                                                 << "10 02";
    QTest::newRow("control characters are blanks") << "\t0012\r\n"
                                                   << "12";
    QTest::newRow("zeros before blanks only") << "00  "
                                              << "0";
    QTest::newRow("no leading zero") << "ABC"
                                     << "ABC";
}

void TestTools::removerZerosEsquerda() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(RemoverZerosEsquerda(text), expected);
}

void TestTools::completarDireita_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("longer text is cut") << "ABCDE" << 3 << "ABC";
    QTest::newRow("empty text becomes blanks") << "" << 4 << "    ";
    QTest::newRow("shorter text is padded") << "AB" << 5 << "AB   ";
    QTest::newRow("exact width") << "ABC" << 3 << "ABC";
    QTest::newRow("zero width") << "ABC" << 0 << "";
    QTest::newRow("negative width") << "ABC" << -2 << "";
}

void TestTools::completarDireita() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CompletarDireita(text, width), expected);
}

void TestTools::completarZerosEsquerda_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("longer text is not cut") << "12345" << 3 << "12345";
    QTest::newRow("empty text becomes zeros") << "" << 4 << "0000";
    QTest::newRow("shorter text is padded") << "42" << 5 << "00042";
    QTest::newRow("exact width") << "123" << 3 << "123";
    QTest::newRow("negative width") << "7" << -1 << "7";
}

void TestTools::completarZerosEsquerda() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CompletarZerosEsquerda(text, width), expected);
}

void TestTools::replicar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("several") << "ab" << 3 << "ababab";
    QTest::newRow("once") << "x" << 1 << "x";
    QTest::newRow("zero") << "x" << 0 << "";
    QTest::newRow("negative") << "x" << -4 << "";
}

void TestTools::replicar() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(Replicar(text, static_cast<qint16>(count)), expected);
}

void TestTools::converterDataMes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower-case month") << "05jan2021"
                                      << "05/01/2021";
    QTest::newRow("unknown month kept upper-cased") << "05XYZ2021"
                                                    << "05/XYZ/2021";
    QTest::newRow("unknown lower-case month") << "05abc2021"
                                              << "05/ABC/2021";
    QTest::newRow("december") << "31DEZ1999"
                              << "31/12/1999";
    QTest::newRow("september") << "07Set2010"
                               << "07/09/2010";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short input") << "05"
                                 << "05//";
    QTest::newRow("no year") << "05mar"
                             << "05/03/";
    QTest::newRow("extra characters ignored") << "01fev20231234"
                                              << "01/02/2023";
}

void TestTools::converterDataMes() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ConverterDataMes(text), expected);
}

void TestTools::parteTelefone_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("codigoArea");
    QTest::addColumn<QString>("expected");
    QTest::newRow("area code") << "11987654321" << true << "11";
    QTest::newRow("number") << "11987654321" << false << "987654321";
    QTest::newRow("number is at most nine characters") << "1198765432199" << false << "987654321";
    QTest::newRow("only the area code present") << "11" << false << "";
    QTest::newRow("blanks trimmed") << "1 \t3456789  " << false << "3456789";
    QTest::newRow("blank area code part") << " 1 34" << true << "1";
    QTest::newRow("empty") << "" << true << "";
}

void TestTools::parteTelefone() {
    QFETCH(QString, text);
    QFETCH(bool, codigoArea);
    QFETCH(QString, expected);
    QCOMPARE(ParteTelefone(text, codigoArea), expected);
}

// The ordinary names are in the answer index's table; these are the inputs a one-pass rewrite gets wrong:
// dashes in a row, a dash right after the dropped word, and a name far longer than any real one.
void TestTools::humanizeNameDashRuns_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("two dashes in a row") << "DEF-NOME--MAE"
                                         << "Nome  Mae";
    QTest::newRow("dash right after the dropped word") << "DEF--NOME"
                                                       << " Nome";
    QTest::newRow("only dashes") << "---"
                                 << "  ";
    QTest::newRow("accented letter after a dash") << "DEF-ORGAO-EMISSOR-ÚNICO"
                                                  << "Orgao Emissor Único";
    QString longName = QStringLiteral("DEF");
    QString longLabel;
    for (int i = 0; i < 30000; ++i) {
        longName += QStringLiteral("-NOME-DO-SOCIO");
        longLabel += QStringLiteral("Nome Do Socio ");
    }
    longLabel.chop(1);
    QTest::newRow("420 thousand characters") << longName << longLabel;
}

void TestTools::humanizeNameDashRuns() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(HumanizeName(name), label);
}

// What may be shown of a service address: never its user information or its query, parsable or not.
void TestTools::shownAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "https://bureau.exemplo.com.br:8443/spcaxml" << "https://bureau.exemplo.com.br:8443/spcaxml";
    QTest::newRow("user and password") << "http://loja:S3nh@!@127.0.0.1:8080/spcaxml" << "http://***@127.0.0.1:8080/spcaxml";
    QTest::newRow("invalid port") << "http://loja:segredo@127.0.0.1:99999/x" << "http://***@127.0.0.1:99999/x";
    QTest::newRow("query") << "http://127.0.0.1/x?senha=segredo&u=1#topo" << "http://127.0.0.1/x?***#topo";
    QTest::newRow("both, no path") << "http://u:p@host?chave=1" << "http://***@host?***";
    QTest::newRow("an at sign in the path only") << "http://host/a@b" << "http://host/a@b";
    QTest::newRow("no scheme") << "loja:segredo@host:80/x" << "***@host:80/x";
    QTest::newRow("empty query") << "http://host/x?" << "http://host/x?";
    QTest::newRow("empty") << "" << "";
}

void TestTools::shownAddress() {
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(ShownAddress(address), shown);
    // Quoted inside a message, as a network library's error quotes it.
    if (address.contains(QStringLiteral("://")))
        QCOMPARE(ShownAddresses(QStringLiteral("Erro em '%1' - recusado; de novo: %1 (fim)").arg(address)),
                 QStringLiteral("Erro em '%1' - recusado; de novo: %1 (fim)").arg(shown));
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
