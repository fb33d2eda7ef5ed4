/*
 * Pulls a customer's registration values out of a text answer by searching for printed labels and
 * copying a fixed number of characters after them. ExtrairCadastro finds the section by its title,
 * picks the fields that layout carries and writes them to the record; the field readers below it
 * try label spellings through FirstOf, which rests on ExtrairRotulo. The readers keep no state and
 * work on views of the answer, so the answer must outlive them. The record is changed in place and
 * is not emptied here first: LimparCadastro does that as a separate call.
 */
#include "scpc/socket/SocketRegistration.h"

#include "controller/Controller.Tools.h"

#include <initializer_list>

namespace scpc {

namespace {

// One spelling of a label and how many characters to read after it. The blanks before the colon
// are part of the match, so each spacing needs its own entry; qint8 caps the width at 127.
struct Label {
    const char16_t* text;
    qint8 width;
};

// Cuts every code unit up to 32 from both ends, line breaks included, and leaves those inside
// alone. A field of blanks only becomes empty, which is what makes FirstOf go on to the next
// label.
QString TrimControls(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first).toString();
}

// The first label of the list that gives a value, each candidate passed through clean first.
template <typename Clean>
QString FirstOf(QStringView section, std::initializer_list<Label> labels, Clean clean) {
    for (const Label& label : labels) {
        const QString value = clean(ExtrairRotulo(section, QStringView(label.text), label.width, 0));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString AsRead(const QString& value) {
    return value;
}

// The answer from the title on, without the answer's last character.
QStringView SectionFrom(const QString& answer, qsizetype titleIndex) {
    // The view points into answer and copies nothing. With 1000 characters and the title at index
    // 100 it holds 899 characters, indexes 100 to 998. The lower bound of 0 matters because a
    // negative length would make mid run to the end.
    return QStringView(answer).mid(titleIndex, std::max<qsizetype>(answer.size() - 1 - titleIndex, 0));
}

constexpr QStringView kAddressLabel = u"ENDERECO             ";

} // namespace

QString ExtrairRotulo(QStringView text, QStringView label, qint8 width, int offset) {
    const qsizetype p = text.indexOf(label); // 0-based; 1-based p is one more
    if (p < 0 || width <= 0)
        return {};
    // A positive offset counts from the label's first character, not from its end: a label at
    // index 10 with offset 93 and width 25 reads indexes 103 to 127.
    const qsizetype start = offset > 0 ? p + offset : p + label.size();
    if (start >= text.size())
        return {};
    return TrimControls(text.mid(start, std::min<qsizetype>(width, text.size() - start)));
}

QString ExtrairNome(QStringView section) {
    return FirstOf(section,
                   {{u"NOME      :", 40},
                    {u"NOME     :", 40},
                    {u"RZ.SOCIAL:", 40},
                    {u"RAZAO SOCIAL     :", 67},
                    {u"RZ.SOCIAL :", 67},
                    {u"RAZAO SOCIAL :", 67}},
                   AsRead);
}

QString ExtrairNascimento(QStringView section) {
    return FirstOf(section, {{u"NASCIMENTO:", 10}, {u"DATA:", 10}, {u"NASC:", 10}}, AsRead);
}

QString ExtrairMae(QStringView section) {
    return FirstOf(section, {{u"MAE       :", 60}, {u"NOME MAE :", 40}, {u"MAE      :", 40}}, AsRead);
}

QString ExtrairFantasia(QStringView section) {
    return FirstOf(section,
                   {{u"FANTASIA :", 60}, {u"FANTASIA         :", 50}, {u"FANTASIA  :", 50}, {u"NOME FANTASIA:", 50}},
                   AsRead);
}

QString ExtrairEndereco(QStringView section) {
    return FirstOf(section,
                   {{u"ENDERECO:", 60},
                    {u"ENDERECO         :", 60},
                    {u"ENDERECO  :", 60},
                    {u"ENDERECO :", 60},
                    {u"Endereco :", 60},
                    {u"ENDERECO             ", 60}},
                   AsRead);
}

QString ExtrairBairro(QStringView section, int offset) {
    const QString value = FirstOf(section,
                                  {{u"BAIRRO:", 30},
                                   {u"BAIRRO           :", 45},
                                   {u"BAIRRO    :", 50},
                                   {u"BAIRRO   :", 50},
                                   {u"Bairro   :", 30}},
                                  AsRead);
    // Fallback for a layout that prints no district label: the value is found by its distance from
    // the address label.
    return value.isEmpty() ? ExtrairRotulo(section, kAddressLabel, 25, offset) : value;
}

QString ExtrairCidade(QStringView section, int offset) {
    QStringView text = section;
    QString value = FirstOf(
        text, {{u"CIDADE:", 30}, {u"CIDADE   :", 30}, {u"CIDADE    :", 30}, {u"Cidade:", 30}, {u"Cidade   :", 30}},
        AsRead);
    // The first read only tests whether this layout is present. If it is, the search moves to the
    // district line and the same label is read again from there, replacing the street address with
    // the city. The narrowed text also serves the fallback below.
    if (value.isEmpty()) {
        constexpr QStringView addressLabel = u"ENDERECO         :";
        value = ExtrairRotulo(text, addressLabel, 30, 0);
        if (!value.isEmpty()) {
            // In this layout the city follows the district line's own address label.
            const qsizetype district = text.indexOf(u"BAIRRO           :");
            if (district >= 0)
                text = text.mid(district);
            value = ExtrairRotulo(text, addressLabel, 30, 0);
        }
    }
    if (value.isEmpty())
        value = ExtrairRotulo(text, kAddressLabel, 24, offset);
    // Copy counts from 1, so a state prefix goes together with its hyphen: "SP-CAMPINAS" becomes
    // "CAMPINAS".
    if (value.contains(u'-'))
        value = Copy(value, 4, 30);
    return value.toUpper();
}

QString ExtrairCEP(QStringView section) {
    return FirstOf(section, {{u"CEP:", 11}, {u"CEP   :", 11}}, RemoverTracoBarra);
}

QString ExtrairAtividade(QStringView section) {
    // Read apart from the list because this value is kept as printed, while those of the other two
    // labels go through RemoverTracoBarra.
    const QString asRead = ExtrairRotulo(section, QStringLiteral("RAMO DE ATIVIDADE:"), 8, 0);
    if (!asRead.isEmpty())
        return asRead;
    return FirstOf(section, {{u"CNAE:", 10}, {u"RM.ATIV. :", 10}}, RemoverTracoBarra);
}

QString ExtrairInscricaoEstadual(QStringView section) {
    QString value = ExtrairRotulo(section, QStringLiteral("INSCR. ESTADUAL  :"), 25, 0);
    if (value.isEmpty())
        value = FirstOf(section, {{u"INSCR.EST :", 20}, {u"INSCR.EST:", 20}}, RemoverTracoBarra);
    return RemoverZerosEsquerda(value);
}

QString ExtrairFundacao(QStringView section) {
    const QString asRead = ExtrairRotulo(section, QStringLiteral("FUNDACAO:"), 10, 0);
    if (!asRead.isEmpty())
        return asRead;
    return RemoverTracoBarra(ExtrairRotulo(section, u"FUNDAÇÃO  :", 10, 0));
}

void ExtrairCadastro(const QString& answer, ConsultationRecord& record) {
    // Searched in the whole answer and before the title, so the spouse is stored even when no
    // section is found. The value starts 14 characters after the label's start: index 100 gives
    // position 115, counted from 1.
    const qsizetype spouse = answer.indexOf(QStringLiteral("Conjuge:"));
    if (spouse >= 0)
        record.str_cad_conjuge = TrimControls(Copy(answer, spouse + 1 + 14, 60)).left(50);

    // The order is a priority, not the order in the answer: the first title found anywhere wins.
    // The branches below compare by index, so moving an entry changes which layout is applied.
    static const QString titles[] = {QStringLiteral("SINTESE CADASTRAL"), QStringLiteral("RAZAO SOCIAL PELA FONETICA"),
                                     QStringLiteral("DADOS CADASTRAIS"), QStringLiteral("INFORMACOES CADASTRAIS"),
                                     QStringLiteral("IDENTIFICACAO")};
    QString title;
    qsizetype at = -1;
    for (const QString& candidate : titles) {
        at = answer.indexOf(candidate);
        if (at >= 0) {
            title = candidate;
            break;
        }
    }
    if (at < 0)
        return;
    const QStringView section = SectionFrom(answer, at);

    if (title == titles[0] || title == titles[2]) {
        record.str_cad_nome = ExtrairNome(section).left(50);
        record.str_cad_nascimento = ExtrairNascimento(section);
        record.str_cad_mae = ExtrairMae(section).left(50);
        record.str_cad_fantasia = ExtrairFantasia(section).left(50);
        record.str_cad_endereco = ExtrairEndereco(section).left(50);
        record.str_cad_bairro = ExtrairBairro(section, 0).left(25);
        record.str_cad_cidade = ExtrairCidade(section, 0).left(25);
        record.str_cad_cep = ExtrairCEP(section);
        record.str_cad_inscrestadual = ExtrairInscricaoEstadual(section);
        record.str_cad_cnae = ExtrairAtividade(section);
        record.str_cad_ini_atividades = ExtrairFundacao(section);
        // Converted only after both dates are read; the last layout below stores its dates as
        // read.
        record.str_cad_nascimento = ConverterDataMes(record.str_cad_nascimento);
        record.str_cad_ini_atividades = ConverterDataMes(record.str_cad_ini_atividades);
        return;
    }
    // This layout gives only name and city; the other values stay as they were.
    if (title == titles[1]) {
        record.str_cad_nome = ExtrairNome(section).left(50);
        record.str_cad_cidade = ExtrairCidade(section, 0).left(25);
        return;
    }

    // Both remaining layouts keep the address apart, under the telephone confirmation.
    const bool identificacao = title == titles[4];
    record.str_cad_nome = ExtrairNome(section).left(50);
    record.str_cad_nascimento = ExtrairNascimento(section);
    record.str_cad_mae = ExtrairMae(section).left(50);
    record.str_cad_fantasia = ExtrairFantasia(section).left(50);
    record.str_cad_inscrestadual = ExtrairInscricaoEstadual(section);
    record.str_cad_cnae = ExtrairAtividade(section);
    record.str_cad_ini_atividades = ExtrairFundacao(section);
    // Looked up in the whole answer, not in the section. Without it the four address values are
    // left untouched.
    const qsizetype phone = answer.indexOf(QStringLiteral("CONFIRMACAO DE TELEFONE"));
    if (phone < 0)
        return;
    const QStringView address = SectionFrom(answer, phone);
    record.str_cad_endereco = ExtrairEndereco(address).left(50);
    // Offsets from the address label's start, used when no label gives a value. District and city
    // do not overlap: 93 plus 25 characters ends before 127, and 148 plus 25 before 182.
    record.str_cad_bairro = ExtrairBairro(address, identificacao ? 93 : 148).left(25);
    record.str_cad_cidade = ExtrairCidade(address, identificacao ? 127 : 182).left(25);
    record.str_cad_cep = ExtrairCEP(address);
}

// Must list every value ExtrairCadastro can write, the spouse included. Its early returns leave
// fields unwritten, so one missing here could carry over from the previous customer.
void LimparCadastro(ConsultationRecord& record) {
    for (QString* value : {&record.str_cad_nome, &record.str_cad_nascimento, &record.str_cad_mae,
                           &record.str_cad_fantasia, &record.str_cad_endereco, &record.str_cad_bairro,
                           &record.str_cad_cidade, &record.str_cad_cep, &record.str_cad_inscrestadual,
                           &record.str_cad_cnae, &record.str_cad_ini_atividades, &record.str_cad_conjuge})
        value->clear();
}

} // namespace scpc
