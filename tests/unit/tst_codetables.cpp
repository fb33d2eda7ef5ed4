/*
 * Checks the text layouts and code-to-label lookups of the report code with a single data-driven
 * test. Each row carries a function name, an input and the expected text. QTest calls convert_data
 * first to fill the table, then convert once per row, which turns the name back into a function
 * pointer through ByName and compares the result. A new function therefore needs an entry in the
 * ByName map as well as its rows.
 */
#include "report/CodeTables.h"

#include <QMap>
#include <QTest>

using namespace scpc;

namespace {

using Decoder = QString (*)(const QString&);

// An unknown name yields a null pointer, because QMap::value falls back to a value-initialised
// Decoder. A mistyped row thus fails the check in convert instead of calling through null.
Decoder ByName(const QString& name) {
    static const QMap<QString, Decoder> functions = {
        {"FormatarCPF", FormatarCPF},
        {"FormatarCNPJ", FormatarCNPJ},
        {"FormatarCEP", FormatarCEP},
        {"DoisUltimos", DoisUltimos},
        {"DecodificarSexo", DecodificarSexo},
        {"DecodificarEscolaridade", DecodificarEscolaridade},
        {"DecodificarEstadoCivil", DecodificarEstadoCivil},
        {"DecodificarMoeda", DecodificarMoeda},
        {"DecodificarSituacaoCPF", DecodificarSituacaoCPF},
        {"DecodificarFalencia", DecodificarFalencia},
        {"DecodificarSimNao", DecodificarSimNao},
    };
    return functions.value(name);
}

} // namespace

class TestCodeTables : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
};

void TestCodeTables::convert_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Values are streamed in the order the columns were added, since QTest matches them by
    // position and type. The tag joins function and input, so a failing row reads like a call,
    // e.g. DoisUltimos(2023).
    const auto row = [](const char* function, const QString& input, const QString& expected) {
        QTest::addRow("%s(%s)", function, qPrintable(input)) << QString(function) << input << expected;
    };

    // Layouts insert their separators whatever the length.
    row("FormatarCPF", "12345678901", "123.456.789-01");
    row("FormatarCPF", "", "..-");
    // Groups fill from the left: 123 is complete, 4 starts the second group, and the remaining two
    // stay empty between their separators.
    row("FormatarCPF", "1234", "123.4.-");
    row("FormatarCNPJ", "12345678000190", "12.345.678/0001-90");
    row("FormatarCNPJ", "12ABC34501DE35", "12.ABC.345/01DE-35"); // an alphanumeric CNPJ on a page
    row("FormatarCNPJ", "", "../-");
    row("FormatarCEP", "12345678", "12.345-678");
    // Here the groups are counted from the end, so a short input shortens the first one: 567, then
    // 234, leaving 1.
    row("FormatarCEP", "1234567", "1.234-567");
    row("FormatarCEP", "12345", ".123-345"); // a piece starting before the text starts at its first character
    row("FormatarCEP", "", ".-");
    row("DoisUltimos", "2023", "23");
    row("DoisUltimos", "7", "7");
    row("DoisUltimos", "", "");

    row("DecodificarSexo", "1", "MASCULINO");
    row("DecodificarSexo", "F", "FEMININO");
    // Codes must match exactly; neither lower case nor a leading space is forgiven. The fallback
    // is a readable label, while several tables below fall back to an underscore.
    row("DecodificarSexo", "f", "NÃO INFORMADO");
    row("DecodificarSexo", " M", "NÃO INFORMADO");

    row("DecodificarEscolaridade", "0", "NÃO INFORMADO");
    row("DecodificarEscolaridade", "4", "ENSINO MÉDIO INCOMPLETO");
    row("DecodificarEscolaridade", "5", "ENSINO MÉDIO COMPLETO");
    row("DecodificarEscolaridade", "8", "POS GRADUAÇÃO COMPLETA");
    row("DecodificarEscolaridade", "9", "POS GRADUAÇÃO INCOMPLETA");
    row("DecodificarEscolaridade", "13", "DOUTORADO INCOMPLETO");
    // Codes are compared as text, so 01 is not read as 1.
    row("DecodificarEscolaridade", "01", "_");
    row("DecodificarEscolaridade", "14", "_");

    row("DecodificarEstadoCivil", "0", "NÃO INFORMADO");
    row("DecodificarEstadoCivil", "3", "VIÚVO");
    row("DecodificarEstadoCivil", "4", "DIVORCIADO/DESQUITADO");
    row("DecodificarEstadoCivil", "6", "COMPANHEIRO / UNIÃO ESTÁVEL");
    row("DecodificarEstadoCivil", "9", "OUTROS");
    row("DecodificarEstadoCivil", "7", "_");

    row("DecodificarMoeda", "0", "CR$");
    row("DecodificarMoeda", "3", "CR$");
    row("DecodificarMoeda", "2", "NCZ$");
    row("DecodificarMoeda", "5", "R$");
    row("DecodificarMoeda", "9", "%");
    row("DecodificarMoeda", "6", "_");

    row("DecodificarSituacaoCPF", "0", "TITULAR FALECIDO");
    row("DecodificarSituacaoCPF", "3", "PENDENTE DE REGULARIZAÇÃO");
    row("DecodificarSituacaoCPF", "6", "DADOS INDISPONIVEIS");
    row("DecodificarSituacaoCPF", "7", "NULO");
    row("DecodificarSituacaoCPF", "8", "NÃO ESPECIFICADO");
    row("DecodificarSituacaoCPF", "", "NÃO ESPECIFICADO");

    row("DecodificarFalencia", "AP", "APONTAMENTO");
    row("DecodificarFalencia", "DC", "DESISTÊNCIA CONCORDATA");
    row("DecodificarFalencia", "FC", "FALÊNCIA CONFESSADA");
    row("DecodificarFalencia", "EF", "ENCERRAMENTO DE FALÊNCIA");
    row("DecodificarFalencia", "RC", "RECUPERAÇÃO JUDICIAL CONCEDIDA");
    row("DecodificarFalencia", "RH", "RECUPERAÇÃO EXTRAJUDICIAL HOMOLOGADA");
    row("DecodificarFalencia", "AF", "AUTOFALÊNCIA");
    row("DecodificarFalencia", "ap", "_");

    row("DecodificarSimNao", "S", "SIM");
    row("DecodificarSimNao", "s", "SIM");
    row("DecodificarSimNao", "true", "SIM");
    row("DecodificarSimNao", "N", "NÂO");
    row("DecodificarSimNao", "False", "NÂO");
    // SIM is an output label, not an accepted input, so it gets the same placeholder as the empty
    // text.
    row("DecodificarSimNao", "SIM", "_");
    row("DecodificarSimNao", "", "_");
}

void TestCodeTables::convert() {
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const Decoder decoder = ByName(function);
    QVERIFY(decoder);
    QCOMPARE(decoder(input), expected);
}

QTEST_GUILESS_MAIN(TestCodeTables)
#include "tst_codetables.moc"
