/*
 * Checks the route from the bytes of an XML answer to report text: decoding, the flat list of text
 * entries built from the elements, the lookups and page writers that read that list, and the small
 * formatters for names, regions and money. Most tests pair a table of rows with a body that runs
 * once per row, and several read fixture files from the source tree. Many expected results depend
 * on which entries stand before a value in the list, not on the value's parent in the XML, so
 * reordering a fixture can change them.
 */
#include "controller/ScpcError.h"
#include "harness/TestDb.h"
#include "scpc/xml/AnswerIndex.h"

#include <QFile>
#include <QTest>

using namespace scpc;

namespace {

// Collects what a group writer writes, one entry per page line.
class LinePage : public ReportPage {
public:
    // Each call becomes one entry, whether or not the text holds a line break tag, so the expected
    // lists also fix how a writer cuts its output into calls.
    void WriteLine(const QString& line) override { lines.append(line); }
    QStringList lines;
};

// Returns the raw bytes, undecoded. A missing file ends the whole run through qFatal, because
// QFAIL returns without a value and cannot be used in a function that has to return one.
QByteArray Fixture(const QString& name) {
    QFile file(harness::SourceDir() + QStringLiteral("/tests/fixtures/xml/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

AnswerIndex IndexOf(const QString& fixture) {
    return BuildAnswerIndex(Fixture(fixture));
}

QString Navy(const QString& text) {
    return QStringLiteral("<font color=navy size=2>") + text + QStringLiteral("</font>");
}

// The form RenderGroupFields is expected to write, with a blank on both sides of the colon and the
// break outside the font tag. The column tests build their text with Navy alone, since there the
// colon follows the label directly. Neither helper escapes anything, so an expected value has to
// be given already escaped.
QString Field(const QString& label, const QString& value) {
    return Navy(label + QStringLiteral(" : ") + value) + QStringLiteral("<br>");
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the one of
// the same name ending in _data. A test and its table must therefore be renamed together, or
// QFETCH finds no data.
class TestAnswerIndex : public QObject {
    Q_OBJECT
private slots:
    void buildIndex_data();
    void buildIndex();
    void deepAnswer();
    void indexErrors_data();
    void indexErrors();
    void parseEncodings_data();
    void parseEncodings();
    void parseErrors_data();
    void parseErrors();
    void answerValue_data();
    void answerValue();
    void groupFields_data();
    void groupFields();
    void groupMarkInValue();
    void groupColumns_data();
    void groupColumns();
    void humanizeName_data();
    void humanizeName();
    void cpfRegionName();
    void moneyText_data();
    void moneyText();
    void moneyTextConversionError();
};

// The rows fix the text form of an entry. A group is its level and name, as in "(Nvl
// 1)=>RESPOSTA"; a value also carries its parent in front and its text behind, as in "(Grp
// RESPOSTA)-Inf-(Nvl 2)=>NOME=...". Levels count from 0 at the document element. A document
// element that is itself a value has no parent, so its entry begins at "-Inf-".
void TestAnswerIndex::buildIndex_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("value element as document element")
        << "value_root.xml" << QStringList{"-Inf-(Nvl 0)=>STATUS-RESPOSTA=9"};
    // Latin-1 bytes; attributes, comments, instructions and layout blanks leave no trace; an empty
    // element is a group, a blank one a value; CDATA is a value's text.
    QTest::newRow("groups, values, skipped nodes")
        << "entries.xml" << QStringList{"(Nvl 0)=>SPCA-XML",
                                        "(Nvl 1)=>RESPOSTA",
                                        "(Grp RESPOSTA)-Inf-(Nvl 2)=>NOME=JOÃO DA SILVA",
                                        "(Nvl 2)=>VAZIO",
                                        "(Grp RESPOSTA)-Inf-(Nvl 2)=>ESPACO= ",
                                        "(Nvl 2)=>DADOS",
                                        "(Grp DADOS)-Inf-(Nvl 3)=>CIDADE=SÃO PAULO & CIA"};
    // Whitespace-only text is the element's one child; text beside a comment is two children.
    QTest::newRow("blank values") << "blank_value.xml"
                                  << QStringList{"(Nvl 0)=>SPCA-XML",
                                                 "(Nvl 1)=>CADASTRO-BASICO",
                                                 "(Grp CADASTRO-BASICO)-Inf-(Nvl 2)=>NOME-MAE= ",
                                                 "(Grp CADASTRO-BASICO)-Inf-(Nvl 2)=>NOME=MARIA DAS GRAÇAS",
                                                 "(Nvl 2)=>OBS",
                                                 "(Grp CADASTRO-BASICO)-Inf-(Nvl 2)=>CPF=12345678901",
                                                 "(Grp SPCA-XML)-Inf-(Nvl 1)=>VAZIO=\n  "};
}

void TestAnswerIndex::buildIndex() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, entries);
    QCOMPARE(IndexOf(fixture).Entries(), entries);
    // Text already decoded gives the same entries, whatever encoding its declaration names.
    const QByteArray bytes = Fixture(fixture);
    // Only entries.xml is read as Latin-1 here. Another fixture in a single-byte encoding has to
    // be added to this condition, or fromUtf8 would put replacement characters where its accented
    // letters are and the comparison would fail.
    const QString text = fixture == u"entries.xml" ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    QCOMPARE(BuildAnswerIndex(text).Entries(), entries);
}

void TestAnswerIndex::deepAnswer() {
    // Each level of an answer costs the builder heap, never stack.
    const int depth = 100000;
    QByteArray xml;
    for (int i = 0; i < depth; ++i)
        xml += "<N>";
    xml += "<V>fundo</V>";
    for (int i = 0; i < depth; ++i)
        xml += "</N>";
    // The 100000 nested N elements take levels 0 to 99999, which puts V at level 100000 and makes
    // 100001 entries. The size, the last entry and the lookup of V are all derived from depth, so
    // it can be changed in one place.
    const AnswerIndex index = BuildAnswerIndex(xml);
    QCOMPARE(index.size(), qsizetype(depth + 1));
    QCOMPARE(index.Entries().last(), QStringLiteral("(Grp N)-Inf-(Nvl %1)=>V=fundo").arg(depth));
    QCOMPARE(AnswerValue(index, "V"), QStringLiteral("fundo"));
}

void TestAnswerIndex::indexErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The second line has eight characters, and the eighth ends the closing tag that does not
    // match B. The message must point there, counting lines and columns from 1.
    QTest::newRow("malformed") << QByteArray("<A>\n<B>x</A>") << "(linha 2, coluna 8)";
    QTest::newRow("empty") << QByteArray() << "Erro ao ler a resposta XML";
    // Entities nested eight deep would expand to 10^8 characters.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY a \"aaaaaaaaaa\">";
    // Each turn defines one entity as ten references to the letter before it. With a at 10
    // characters, b stands for 100, c for 1000, and h, after seven turns, for 100000000, while the
    // document itself stays at a few hundred bytes. The row expects an ScpcError in place of that
    // expansion.
    for (char c = 'b'; c <= 'h'; ++c)
        laughs += "<!ENTITY " + QByteArray(1, c) + " \"" + QByteArray("&" + QByteArray(1, char(c - 1)) + ";").repeated(10) + "\">";
    laughs += "]><A>&h;</A>";
    QTest::newRow("entity expansion") << laughs << "Erro ao ler a resposta XML";
}

void TestAnswerIndex::indexErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Bytes that are accepted fail the test with the number of entries they gave, which helps to
    // see what was read. Only ScpcError is caught, so an error of another type leaves the function
    // and does not count as the expected refusal.
    try {
        const AnswerIndex index = BuildAnswerIndex(bytes);
        QFAIL(qPrintable(QStringLiteral("accepted with %1 entries").arg(index.size())));
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestAnswerIndex::parseEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // A hex escape in a C++ string runs on for as long as hex digits follow. The bytes here are
    // followed by an o, a blank, a backslash or an angle bracket, which end it; a letter from a to
    // f right after one would be taken into the number, and the literal would have to be split.
    QTest::newRow("ISO-8859-1 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A>Jo\xe3o</A>")
                                         << "João";
    // Byte 0x96 tells the two single-byte encodings apart: it is an en dash in windows-1252 and a
    // control character in ISO-8859-1. The accented letters alone would read the same in both.
    QTest::newRow("windows-1252 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><A>A\xe7\xe3o \x96 fim</A>") << "Ação – fim";
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf<?xml version=\"1.0\"?><A>Jo\xc3\xa3o</A>") << "João";
    QTest::newRow("UTF-8 undeclared") << QByteArray("<A>Jo\xc3\xa3o</A>") << "João";
}

void TestAnswerIndex::parseEncodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString answer = DecodeAnswer(bytes);
    // Only the end of the text is compared, so the test leaves open what DecodeAnswer does with
    // the XML declaration in front. The check after it makes sure that the byte order mark of the
    // BOM row is gone.
    QVERIFY2(answer.endsWith(QStringLiteral("<A>") + text + QStringLiteral("</A>")), qPrintable(answer));
    QVERIFY(!answer.startsWith(QChar(0xFEFF)));
}

void TestAnswerIndex::parseErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("malformed") << QByteArray("<A>\n<B>x</A>") << "(linha 2, coluna 8)";
    // Byte 0xe3 opens a three-byte sequence in UTF-8, and the o after it cannot continue one.
    // Since the declaration names no encoding, the answer must be refused with a message that says
    // so, not read under a guessed encoding.
    QTest::newRow("single-byte text, no declaration")
        << QByteArray("<?xml version=\"1.0\"?><A>Jo\xe3o</A>") << "não declara sua codificação";
    // The body is plain ASCII and would read the same in many encodings, yet the unknown name
    // alone must stop it, and the message has to repeat that name.
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"X-FOO\"?><A/>") << "X-FOO";
    QTest::newRow("empty body") << QByteArray() << "Erro ao ler a resposta XML";
}

void TestAnswerIndex::parseErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        // Decoding and indexing run as one step, so a row passes whichever of the two throws. The
        // test fixes the message, not the place it comes from.
        BuildAnswerIndex(DecodeAnswer(bytes));
        QFAIL("the answer was accepted");
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// An underscore is the expected result when nothing is found, which keeps it apart from a value
// that is present but blank. An empty group name searches the whole answer, and the occurrence
// counts repetitions of the group from 1.
void TestAnswerIndex::answerValue_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QString>("value");

    QTest::newRow("document element") << "value_root.xml"
                                      << "STATUS-RESPOSTA"
                                      << "" << 1 << "9";
    // An empty element is entered as a group, so it takes over as the current group and the values
    // after it no longer count as part of CADASTRO-BASICO. NOME, which comes after it, gives an
    // underscore, while CPF, which comes before it, is found. The later row without a group finds
    // the hidden NOME, because no group has to match there.
    QTest::newRow("empty sibling hides what follows") << "empty_sibling.xml"
                                                      << "NOME"
                                                      << "CADASTRO-BASICO" << 1 << "_";
    QTest::newRow("before the empty sibling") << "empty_sibling.xml"
                                              << "CPF"
                                              << "CADASTRO-BASICO" << 1 << "12345678901";
    QTest::newRow("other group, before its empty") << "empty_sibling.xml"
                                                   << "NOME"
                                                   << "CADASTRO-COMPLETO" << 1 << "NOME VISIVEL";
    QTest::newRow("other group, after its empty") << "empty_sibling.xml"
                                                  << "CPF"
                                                  << "CADASTRO-COMPLETO" << 1 << "_";
    QTest::newRow("no group: first anywhere") << "empty_sibling.xml"
                                              << "NOME"
                                              << "" << 1 << "NOME ESCONDIDO";
    const QString score = QStringLiteral("SCORE-CLASSIFICACAO-VARIOS-MODELOS");
    QTest::newRow("repetition 1") << "repeated_groups.xml"
                                  << "SCORE" << score << 1 << "0310";
    QTest::newRow("repetition 2") << "repeated_groups.xml"
                                  << "SCORE" << score << 2 << "0520";
    // Asks for another field than the rows around it, to show that the occurrence counts
    // repetitions of the group and not hits of one name.
    QTest::newRow("repetition 3") << "repeated_groups.xml"
                                  << "MODELO" << score << 3 << "C";
    QTest::newRow("repetition 4 absent") << "repeated_groups.xml"
                                         << "SCORE" << score << 4 << "_";
    QTest::newRow("group after repetitions") << "repeated_groups.xml"
                                             << "NUMERO-RESPOSTA"
                                             << "RESPOSTA-RETORNO" << 1 << "777";
    QTest::newRow("name must follow '>'") << "prefix_name.xml"
                                          << "CPF"
                                          << "" << 1 << "12345678901";
    QTest::newRow("name must follow '>', grouped") << "prefix_name.xml"
                                                   << "CPF"
                                                   << "CADASTRO-BASICO" << 1 << "12345678901";
    // A single blank is a value, so it has to come back as it is and not as the underscore of a
    // failed lookup.
    QTest::newRow("blank value found") << "blank_value.xml"
                                       << "NOME-MAE"
                                       << "CADASTRO-BASICO" << 1 << " ";
    // NOME-MAE is blank but still a value entry, so CADASTRO-BASICO stays the current group and
    // NOME is found after it. As NOME-MAE comes first in the index, the row also shows that a name
    // has to match up to its equals sign.
    QTest::newRow("blank value hides nothing") << "blank_value.xml"
                                               << "NOME"
                                               << "CADASTRO-BASICO" << 1 << "MARIA DAS GRAÇAS";
    // The entry for CPF does name CADASTRO-BASICO as its parent, as the buildIndex rows show, but
    // the group entry for OBS stands before it. The lookup goes by the last group entry passed and
    // not by the parent written in the value, so the result is an underscore.
    QTest::newRow("text and comment make a group") << "blank_value.xml"
                                                   << "CPF"
                                                   << "CADASTRO-BASICO" << 1 << "_";
    // A '>' inside a value lets names match there, as the text rules have it.
    QTest::newRow("name inside a value") << "mark_in_value.xml"
                                         << "CEP"
                                         << "" << 1 << "7";
    QTest::newRow("name inside a value, grouped") << "mark_in_value.xml"
                                                  << "CEP"
                                                  << "A" << 1 << "7";
    QTest::newRow("own element after it") << "mark_in_value.xml"
                                          << "CEP"
                                          << "ENDERECO" << 1 << "1";
    // A group whose name holds "-Inf-" counts as a value entry: it never becomes the current group.
    QTest::newRow("group named with -Inf-") << "mark_in_value.xml"
                                            << "CEP"
                                            << "X-Inf-Y" << 1 << "_";
    QTest::newRow("unknown name") << "prefix_name.xml"
                                  << "RG"
                                  << "" << 1 << "_";
}

void TestAnswerIndex::answerValue() {
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(int, occurrence);
    QFETCH(QString, value);
    QCOMPARE(AnswerValue(IndexOf(fixture), name, group, occurrence), value);
}

// The first two rows render the same group of the same fixture and differ only in the consultation
// code, so what differs between their lists is the effect of the code. With 621 the currency stays
// 5 and the total is labelled "Painel Controle - Total"; with 353 the currency becomes R$, the
// label is just "Total", and it is the name MARIA that gets its parent's name in front.
void TestAnswerIndex::groupFields_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");

    const QString identification = QStringLiteral("DEF-IDENTIFICACAO");
    // Markup in a value is escaped; a dash inside a value stays out of the label; fields three levels
    // down carry their parent's name; a repetition of the group is set off by line breaks.
    QTest::newRow("company code") << identification << "621"
                                  << QStringList{"<br>",
                                                 Field("Razao Social", "EMPRESA &lt;b&gt;TESTE&lt;/b&gt; LTDA"),
                                                 Field("Cep", "01310-100"),
                                                 Field("Local - Bairro", "BELA VISTA"),
                                                 Field("Assina Empresa", "SIM"),
                                                 Field("Moeda", "5"),
                                                 "<br>",
                                                 "<br>",
                                                 Field("Razao Social", "SEGUNDA LTDA"),
                                                 Field("Nome", "MARIA"),
                                                 Field("Painel Controle - Total", "3")};
    QTest::newRow("score code") << identification << "353"
                                << QStringList{"<br>",
                                               Field("Razao Social", "EMPRESA &lt;b&gt;TESTE&lt;/b&gt; LTDA"),
                                               Field("Cep", "01310-100"),
                                               Field("Local - Bairro", "BELA VISTA"),
                                               Field("Assina Empresa", "SIM"),
                                               Field("Moeda", "R$"),
                                               "<br>",
                                               "<br>",
                                               Field("Razao Social", "SEGUNDA LTDA"),
                                               Field("Socios Participantes - Nome", "MARIA"),
                                               Field("Total", "3")};
    const QString bankruptcy = QStringLiteral("RELACAO-FALENCIA-RECUPERACAO-JUDICIAL");
    // Code 395 spells out the occurrence type as a phrase; the next row gives the same field under
    // 621, where the short form FC is written unchanged.
    QTest::newRow("bankruptcy, score code")
        << bankruptcy << "395" << QStringList{"<br>", Field("Tipoocorrencia", "FALÊNCIA CONFESSADA")};
    QTest::newRow("bankruptcy, company code")
        << bankruptcy << "621" << QStringList{"<br>", Field("Tipoocorrencia", "FC")};
    // Without the group nothing at all is written, not even the opening break. RenderGroupColumns
    // behaves differently in row mode, where an absent group still gives one break.
    QTest::newRow("absent group") << "NADA-CONSTA"
                                  << "621" << QStringList{};
}

void TestAnswerIndex::groupFields() {
    QFETCH(QString, group);
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    LinePage page;
    RenderGroupFields(page, IndexOf("deep_fields.xml"), group, code);
    QCOMPARE(page.lines, lines);
}

// Labels and names are parallel lists: the label at a position belongs to the field name at the
// same position. An empty label leaves the value bare, so LOGRADOURO gives " - DAS FLORES" in the
// first row, while CEP gives " - CEP: 01310100".
void TestAnswerIndex::groupColumns_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("directOnly");
    QTest::addColumn<bool>("lineMode");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");

    const QStringList addressLabels = {"End.", "", "", "CEP"};
    const QStringList addressNames = {"TIPO-LOGRADOURO", "LOGRADOURO", "NUMERO", "CEP"};
    // In row mode the first field stands alone, the later ones start with " - ", and a break
    // closes each address. The second address gives no CEP item, since a field that is not there
    // leaves neither a label nor a gap.
    QTest::newRow("rows") << "ENDERECO" << false << false << addressLabels << addressNames << "222"
                          << QStringList{
                                 Navy("End.: R"), Navy(" - DAS FLORES"), Navy(" - 10"),       Navy(" - CEP: 01310100"),
                                 "<br>",          Navy("End.: AV"),      Navy(" - PAULISTA"), Navy(" - 900"),
                                 "<br>"};
    // In line mode each field ends with its own break and has no dash in front. The separate break
    // stands only between two addresses, not after the last one.
    QTest::newRow("lines") << "ENDERECO" << false << true << addressLabels << addressNames << "222"
                           << QStringList{Navy("End.: R") + "<br>",
                                          Navy("DAS FLORES") + "<br>",
                                          Navy("10") + "<br>",
                                          Navy("CEP: 01310100") + "<br>",
                                          "<br>",
                                          Navy("End.: AV") + "<br>",
                                          Navy("PAULISTA") + "<br>",
                                          Navy("900") + "<br>"};

    const QStringList personLabels = {"Cpf", "Óbito", "DDD"};
    const QStringList personNames = {"CPF", "OBITO", "DDD"};
    // DDD lies deeper than the group's own fields, so asking for direct fields only drops it,
    // though it is in the list of names. The next row lifts that limit and gets both numbers, 11
    // and 21, on the same row of output.
    QTest::newRow("direct only") << "QUALIFICACAO" << true << false << personLabels << personNames << "222"
                                 << QStringList{Navy("Cpf: 123.456.789-01"), Navy(" - Óbito: N"), "<br>"};
    QTest::newRow("nested too") << "QUALIFICACAO" << false << false << personLabels << personNames << "222"
                                << QStringList{Navy("Cpf: 123.456.789-01"), Navy(" - Óbito: N"), Navy(" - DDD: 11"),
                                               Navy(" - DDD: 21"), "<br>"};
    // The label decides how the number is shown, not the field name. The same CPF value is masked
    // as 123.456.789-01 under "Cpf" and stays 12345678901 under the mixed label.
    QTest::newRow("CPF/CNPJ label left alone")
        << "QUALIFICACAO" << true << false << QStringList{"CPF/CNPJ"} << QStringList{"CPF"} << "621"
        << QStringList{Navy("CPF/CNPJ: 12345678901"), "<br>"};
    // The CNPJ label applies the CNPJ mask to whatever digits are there. The eleven digits
    // 12345678901 fill 12, 345 and 678, leave 901 for the part after the slash and nothing after
    // the dash, which gives 12.345.678/901-.
    QTest::newRow("CNPJ label") << "QUALIFICACAO" << true << false << QStringList{"CNPJ"} << QStringList{"CPF"} << "621"
                                << QStringList{Navy("CNPJ: 12.345.678/901-"), "<br>"};
    QTest::newRow("signed by the company")
        << "QUALIFICACAO" << true << true << QStringList{"Assina pela Empresa"} << QStringList{"OBITO"} << "621"
        << QStringList{Navy("Assina pela Empresa: NÂO") + "<br>"};

    const QStringList debtLabels = {"Valor", "Moeda", "Sexo"};
    const QStringList debtNames = {"VALOR", "MOEDA", "SEXO"};
    // Which values are decoded depends on the code, not on the label alone. Under 353 currency 5
    // becomes R$ and sex stays F; under 222, in the next row, currency stays 5 and F becomes
    // FEMININO. The amount is formatted in the same way in both.
    QTest::newRow("score code decodes currency")
        << "DEBITO" << false << false << debtLabels << debtNames << "353"
        << QStringList{Navy("Valor: 1.234,50"), Navy(" - Moeda: R$"), Navy(" - Sexo: F"), "<br>"};
    QTest::newRow("person code decodes sex")
        << "DEBITO" << false << false << debtLabels << debtNames << "222"
        << QStringList{Navy("Valor: 1.234,50"), Navy(" - Moeda: 5"), Navy(" - Sexo: FEMININO"), "<br>"};

    QTest::newRow("absent group, rows") << "NADA-CONSTA" << false << false << addressLabels << addressNames << "222"
                                        << QStringList{"<br>"};
    QTest::newRow("absent group, lines") << "NADA-CONSTA" << false << true << addressLabels << addressNames << "222"
                                         << QStringList{};
}

void TestAnswerIndex::groupMarkInValue() {
    // The first entry holding ">ENDERECO" is a value of another group: both writers start there and
    // stop at the next entry of its level, as the text rules say.
    const AnswerIndex index = IndexOf("mark_in_value.xml");
    // AnswerValue does find CEP 1 for this group in this fixture, as an answerValue row shows, so
    // the writers and the lookup pick their starting entry by different rules. The one break
    // expected here is the opening one of RenderGroupFields; the one expected from
    // RenderGroupColumns below is the break that closes a row.
    LinePage fields;
    RenderGroupFields(fields, index, "ENDERECO", "621");
    QCOMPARE(fields.lines, QStringList{"<br>"});
    LinePage columns;
    RenderGroupColumns(columns, index, "ENDERECO", false, false, {"CEP"}, {"CEP"}, "222");
    QCOMPARE(columns.lines, QStringList{"<br>"});
}

void TestAnswerIndex::groupColumns() {
    QFETCH(QString, group);
    QFETCH(bool, directOnly);
    QFETCH(bool, lineMode);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, names);
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    LinePage page;
    RenderGroupColumns(page, IndexOf("columns.xml"), group, directOnly, lineMode, labels, names, code);
    QCOMPARE(page.lines, lines);
}

// The word before the first dash is dropped, the other dashes become blanks and each word keeps
// only its first letter in upper case. DEF-RAZAO-SOCIAL loses DEF and becomes "Razao Social",
// while NOME has no dash and loses nothing. A dash at the end leaves a blank at the end of the
// label, which is not trimmed.
void TestAnswerIndex::humanizeName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");

    QTest::newRow("two words after the first") << "DEF-RAZAO-SOCIAL"
                                               << "Razao Social";
    QTest::newRow("no dash") << "NOME"
                             << "Nome";
    QTest::newRow("first word dropped") << "TIPO-LOGRADOURO"
                                        << "Logradouro";
    QTest::newRow("digit after dash") << "DATA-NASCIMENTO-2"
                                      << "Nascimento 2";
    QTest::newRow("trailing dash") << "DEF-BAIRRO-"
                                   << "Bairro ";
    QTest::newRow("empty") << ""
                           << "";
}

void TestAnswerIndex::humanizeName() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(HumanizeName(name), label);
}

void TestAnswerIndex::cpfRegionName() {
    QCOMPARE(CpfRegionName("0"), QString("RS"));
    QCOMPARE(CpfRegionName("1"), QString("DF, GO, MS, MT, TO"));
    QCOMPARE(CpfRegionName("9"), QString("PR, SC"));
    // Anything but a single digit, the empty text included, gives the underscore that AnswerValue
    // also uses for a value not found.
    QCOMPARE(CpfRegionName("10"), QString("_"));
    QCOMPARE(CpfRegionName(""), QString("_"));
}

// The underscore of a failed lookup counts as zero, but other text that is not a number, the empty
// text included, passes through unchanged. Numbers come out with points between thousands and two
// decimals after a comma, so "1,234,567.80" has its marks exchanged and "1234567,891" is cut to
// 1.234.567,89.
void TestAnswerIndex::moneyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("money");

    QTest::newRow("not found") << "_"
                               << "0,00";
    QTest::newRow("not a number") << "ABC"
                                  << "ABC";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("decimal point, thousands commas") << "1,234,567.80"
                                                     << "1.234.567,80";
    QTest::newRow("decimal comma, thousands points") << "1.234,50"
                                                     << "1.234,50";
    QTest::newRow("whole number") << "100"
                                  << "100,00";
    QTest::newRow("one decimal after comma") << "12,5"
                                             << "12,50";
    QTest::newRow("negative") << "-1234,56"
                              << "-1.234,56";
    QTest::newRow("rounded to two decimals") << "1234567,891"
                                             << "1.234.567,89";
}

void TestAnswerIndex::moneyText() {
    QFETCH(QString, text);
    QFETCH(QString, money);
    QCOMPARE(MoneyText(text), money);
}

void TestAnswerIndex::moneyTextConversionError() {
    // A number with one decimal after a point cannot be read with a decimal comma.
    QVERIFY_THROWS_EXCEPTION(ScpcError, MoneyText("1234.5"));
    // The check above fixes only the type of the error; this part also needs the message to quote
    // the text that could not be converted.
    try {
        MoneyText("0.5");
        QFAIL("accepted");
    } catch (const ScpcError& error) {
        QVERIFY2(error.message().contains("0.5"), qPrintable(error.message()));
    }
}

// Creates a QCoreApplication, so the tests run without a display. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAnswerIndex)
#include "tst_answerindex.moc"
