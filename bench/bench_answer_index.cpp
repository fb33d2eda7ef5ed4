// Figures for the answer index: building it from a bureau-sized answer, searching it and writing its
// groups, next to what parsing the same bytes costs on its own. Prints medians; asserts nothing.
#include "scpc/xml/AnswerIndex.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace scpc;

namespace {

// Stands in for a real page so that the group writers run in full while their lines are dropped.
// The timings then cover composing the lines but no printing or drawing.
class NullPage : public ReportPage {
public:
    // QString::size counts UTF-16 units, so the total is in characters, not in encoded bytes:
    // "Número" adds 6. main prints it as characters.
    void WriteLine(const QString& line) override { bytes += line.size(); }
    qsizetype bytes = 0;
};

// Builds one leaf element. The value goes in as it stands, without XML escaping, so callers must
// pass text free of "<" and "&". Starting from a QByteArray is what makes the chain of + a
// concatenation, since two plain char pointers cannot be added.
QByteArray Element(const char* name, const QByteArray& value) {
    return QByteArray("<") + name + ">" + value + "</" + name + ">";
}

// A person answer with the sections a full report reads, repeated until it has about 2,000 elements.
QByteArray MakeAnswer(int* elementCount) {
    // Tallies start tags. The value lambda adds one for each leaf, while a section tag written by
    // hand needs its own += 1 beside it. With the present loops the total is 2,075, of which
    // ENDERECO gives 90 * (1 + 9) = 900. A new section without its increment would make the
    // printed element count too low.
    int count = 0;
    auto value = [&count](const char* name, const QByteArray& text) {
        ++count;
        return Element(name, text);
    };
    // The declared encoding must agree with the bytes below, which are Latin-1: \xc3 is Ã and \xc7
    // is Ç, one byte each. Declared as UTF-8, those bytes would be malformed input for a parser.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<SPCA-XML>";
    count += 1;
    xml += "<RESPOSTA>";
    count += 1;
    xml += value("STATUS-RESPOSTA", "0") + value("MENSAGEM-RESPOSTA", "CONSULTA REALIZADA COM SUCESSO") +
           value("S-CONSULTA", "222") + value("S-CADASTRO-BASICO", "N") + value("S-LOCALIZACAO", "S") +
           value("S-QUALIFICACAO", "S");
    xml += "<CADASTRO-COMPLETO>";
    count += 1;
    // Several of these names come back in later sections, such as CPF, NOME, SEXO and OBITO, so a
    // name alone does not identify a value and the searches have to give the group too.
    const char* person[] = {"NOME",
                            "CPF",
                            "NOME-MAE",
                            "DATA-NASCIMENTO",
                            "NACIONALIDADE",
                            "SEXO",
                            "SIGNO",
                            "SITUCAO-CPF",
                            "DATA-ATUALIZACAO-CPF",
                            "REGIAO-ORIGEM-CPF",
                            "NUMERO-RG",
                            "ORGAO-EXPEDIDOR-RG",
                            "DATA-EMISSAO-RG",
                            "UF-RG",
                            "GRAU-INSTRUCAO",
                            "QUANTIDADE-DEPENDENTE",
                            "ESTADO-CIVIL",
                            "NUMERO-TITULO-ELEITOR",
                            "OBITO"};
    for (const char* name : person)
        xml += value(name, "JO\xc3O DA CONCEI\xc7\xc3O 1");
    xml += "</CADASTRO-COMPLETO><LOCALIZACAO-COMPLETO>";
    count += 1;
    // One section holds all 20 CPF and EMAIL pairs, unlike ENDERECO and TELEFONE below, where each
    // record opens a section of its own. The writers thus meet both shapes of repetition.
    for (int i = 0; i < 20; ++i)
        xml += value("CPF", "12345678901") + value("EMAIL", "cliente" + QByteArray::number(i) + "@exemplo.com.br");
    xml += "</LOCALIZACAO-COMPLETO>";
    for (int i = 0; i < 90; ++i) {
        xml += "<ENDERECO>";
        count += 1;
        xml += value("TIPO-ENDERECO", "R") + value("TIPO-LOGRADOURO", "RUA") +
               value("LOGRADOURO", "DAS FLORES " + QByteArray::number(i)) + value("NUMERO", QByteArray::number(i)) +
               value("COMPLEMENTO", "AP 1") + value("BAIRRO", "CENTRO") + value("CEP", "01310100") +
               value("CIDADE", "S\xc3O PAULO") + value("UF", "SP");
        xml += "</ENDERECO>";
    }
    for (int i = 0; i < 100; ++i) {
        xml += "<TELEFONE>";
        count += 1;
        // Counting from 1000 keeps the numbers at eight digits, 55551000 to 55551099, so each
        // record has the same length.
        xml += value("DDD", "11") + value("NUMERO", "5555" + QByteArray::number(1000 + i)) + value("TIPO", "FIXO");
        xml += "</TELEFONE>";
    }
    xml += "<QUALIFICACAO>";
    count += 1;
    xml += value("CPF", "12345678901") + value("OBITO", "N") + value("DATA-OBITO", "_");
    // These records are nested inside QUALIFICACAO, after its own three fields, and their tag
    // differs from the TELEFONE sections above by the final S alone.
    for (int i = 0; i < 60; ++i) {
        xml += "<TELEFONES>";
        count += 1;
        xml += value("DDD", "21") + value("NUMERO", "4444" + QByteArray::number(1000 + i)) + value("TIPO", "CEL") +
               value("CLASSIFICACAO", "A") + value("DATA-INCLUSAO", "01/02/2020");
        xml += "</TELEFONES>";
    }
    xml += "</QUALIFICACAO>";
    for (int i = 0; i < 40; ++i) {
        xml += "<PESSOA-RELACIONADA>";
        count += 1;
        xml += value("CPF", "98765432100") + value("NOME", "PARENTE " + QByteArray::number(i)) + value("IDADE", "40") +
               value("GRAU-PARENTESCO", "IRMAO");
        xml += "</PESSOA-RELACIONADA>";
    }
    for (int i = 0; i < 20; ++i) {
        xml += "<HOUSEHOLD>";
        count += 1;
        xml += value("CPF", "98765432100") + value("NOME", "VIZINHO") + value("IDADE", "33") + value("SIGNO", "LEAO") +
               value("DATA-NASCIMENTO", "01/08/1990") + value("SEXO", "F");
        xml += "</HOUSEHOLD>";
    }
    // RESPOSTA closes here, so RESPOSTA-RETORNO is its sibling under the root and not one of its
    // sections.
    xml += "</RESPOSTA><RESPOSTA-RETORNO>";
    count += 1;
    xml += value("NUMERO-RESPOSTA", "123456789");
    xml += "</RESPOSTA-RETORNO></SPCA-XML>";
    *elementCount = count;
    return xml;
}

// Times each run separately and takes the middle one, so a few slow runs, such as a cold first
// one, do not move the figure. With 31 runs that is times[15], with 15 results on either side. An
// even count gives the upper of the two middle values, and runs must be at least 1 because an
// empty list has no element to return.
double MedianMicroseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 300 searches in the mix a person report makes: grouped, ungrouped, repeated and missing names.
int RunSearches(const AnswerIndex& index) {
    struct Search {
        const char* name;
        const char* group;
        int occurrence;
    };
    static const Search searches[] = {{"STATUS-RESPOSTA", "", 1},
                                      {"NOME", "CADASTRO-COMPLETO", 1},
                                      {"SEXO", "CADASTRO-COMPLETO", 1},
                                      {"DDD", "TELEFONE", 1},
                                      {"NUMERO", "TELEFONE", 2},
                                      {"CEP", "ENDERECO", 1},
                                      {"NOME", "HOUSEHOLD", 1},
                                      {"NUMERO-RESPOSTA", "RESPOSTA-RETORNO", 1},
                                      {"NAO-EXISTE", "", 1},
                                      {"OBITO", "CADASTRO-COMPLETO", 1}};
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        // The ten rows are taken in turn, so 300 searches make 30 full passes. Changing the number
        // of rows shifts the mix; NAO-EXISTE, which MakeAnswer never writes, now accounts for 30
        // of the searches.
        const Search& s = searches[i % std::size(searches)];
        found += AnswerValue(index, QLatin1String(s.name), QLatin1String(s.group), s.occurrence) != NotFound;
    }
    return found;
}

qsizetype RunGroupWriters(const AnswerIndex& index) {
    // A new page for each call starts the count at zero, so the result is the size of one full set
    // however often the benchmark repeats it.
    NullPage page;
    RenderGroupColumns(page, index, "LOCALIZACAO-COMPLETO", false, true, {"Cpf", "e-Mail"}, {"CPF", "EMAIL"}, "222");
    // The two lists of a call go together by position and have equal lengths, here eight and
    // eight. An empty string holds the place of a tag without a text of its own, as for
    // LOGRADOURO, so adding or removing a column means changing both lists.
    RenderGroupColumns(page, index, "ENDERECO", false, false, {"Tipo", "End.", "", "", "", "CEP", "Cidade", ""},
                       {"TIPO-ENDERECO", "TIPO-LOGRADOURO", "LOGRADOURO", "NUMERO", "BAIRRO", "CEP", "CIDADE", "UF"},
                       "222");
    RenderGroupColumns(page, index, "TELEFONE", false, false, {"DDD", "Número", "Tipo"}, {"DDD", "NUMERO", "TIPO"},
                       "222");
    RenderGroupColumns(page, index, "QUALIFICACAO", true, false, {"Cpf", "Óbito", ""}, {"CPF", "OBITO", "DATA-OBITO"},
                       "222");
    RenderGroupColumns(page, index, "PESSOA-RELACIONADA", false, false, {"Cpf", "", "Idade", "Grau Parentesco"},
                       {"CPF", "NOME", "IDADE", "GRAU-PARENTESCO"}, "222");
    // QUALIFICACAO is written a second time, now for the tags that MakeAnswer puts in its nested
    // TELEFONES records.
    RenderGroupColumns(page, index, "QUALIFICACAO", false, false, {"DDD", "Nº", "Tipo", "Classificação", "Inclusão"},
                       {"DDD", "NUMERO", "TIPO", "CLASSIFICACAO", "DATA-INCLUSAO"}, "222");
    RenderGroupColumns(page, index, "HOUSEHOLD", false, false, {"Cpf", "", "Idade", "Signo", "Nascimento", "Sexo"},
                       {"CPF", "NOME", "IDADE", "SIGNO", "DATA-NASCIMENTO", "SEXO"}, "222");
    RenderGroupFields(page, index, "CADASTRO-COMPLETO", "222");
    RenderGroupFields(page, index, "QUALIFICACAO", "222");
    return page.bytes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int elements = 0;
    const QByteArray answer = MakeAnswer(&elements);
    const AnswerIndex index = BuildAnswerIndex(answer);
    // The searches and writers run once here before any timing. Their counts show that the timed
    // work really finds values and writes text, since the timed runs below discard both results.
    std::printf("answer: %lld bytes, %d elements, %lld index entries, %d of 300 searches found, %lld characters "
                "written by the group writers\n",
                static_cast<long long>(answer.size()), elements, static_cast<long long>(index.size()),
                RunSearches(index), static_cast<long long>(RunGroupWriters(index)));

    const int runs = 31;
    const double parse = MedianMicroseconds(runs, [&] {
        // The document is local to the lambda, so each run starts from an empty one and the time
        // includes destroying the tree as well as building it.
        QDomDocument d;
        d.setContent(answer);
    });
    // The index is read straight from the bytes, so its figure includes its own parse.
    const double build = MedianMicroseconds(runs, [&] { BuildAnswerIndex(answer); });
    const double searches = MedianMicroseconds(runs, [&] { RunSearches(index); });
    const double writers = MedianMicroseconds(runs, [&] { RunGroupWriters(index); });
    // Measured as one piece instead of adding the three medians, because medians of separate
    // series need not add up to the median of the whole. The index is rebuilt in each run, as one
    // answer would need.
    const double whole = MedianMicroseconds(runs, [&] {
        const AnswerIndex i = BuildAnswerIndex(answer);
        RunSearches(i);
        RunGroupWriters(i);
    });

    std::printf("median of %d runs, microseconds:\n", runs);
    std::printf("  QDomDocument parse alone             %10.0f\n", parse);
    std::printf("  BuildAnswerIndex from the bytes      %10.0f\n", build);
    std::printf("  300 AnswerValue searches             %10.0f\n", searches);
    std::printf("  full set of group writers            %10.0f\n", writers);
    std::printf("  index + searches + writers, together %10.0f\n", whole);
    // The numerator contains the index's own reading of the bytes, so it is a full alternative to
    // the plain parse. A parse of 1,000 and a whole of 2,500 microseconds print 2.50, within the
    // budget.
    std::printf("ratio index+searches+writers/parse: %.2f (budget 3)\n", whole / parse);
    return 0;
}
