/*
 * Turns the bureau's answer into an HTML page and fills the consultation record from the same
 * data. RenderXmlReport indexes the answer, then writes either an error page or an opening, the
 * person, score or company body, and a closing section. Only after the page is closed does it
 * settle the record's fields. The XmlReportWriter methods here are the small formatting pieces the
 * bodies share, and the writer carries the page, the index and the code between them. The caller's
 * record is assigned last.
 */
#include "scpc/xml/XmlReport.h"

#include "controller/Controller.Tools.h"
#include "report/CodeTables.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/XmlReportWriter.h"

namespace scpc {

// The title is inserted without escaping, so text taken from the answer must come through Html
// first.
void XmlReportWriter::Title(const QString& title) {
    Line(QStringLiteral("<font color=#999999 size=3>") + title + QStringLiteral("</font><br>"));
}

void XmlReportWriter::Rule() {
    Line(QStringLiteral("<font color=#999999 size=2>") + RuleLine(XmlPageStyle.RuleLength) +
         QStringLiteral("</font><br>"));
}

// Takes finished markup, not plain text: callers join labels with values that have already been
// through Html or Escape. Escaping again here would show the references themselves on the page.
void XmlReportWriter::Data(const QString& html) {
    Line(QStringLiteral("<font color=navy size=2>") + html + QStringLiteral("</font><br>"));
}

void XmlReportWriter::NadaConsta() {
    Data(QStringLiteral("Nada Consta"));
}

void XmlReportWriter::NaoInformado() {
    Data(QStringLiteral("Não Informado"));
}

void XmlReportWriter::SubHeading(const QString& name, bool capitalBlack) {
    Line((capitalBlack ? QStringLiteral("<font color=Black size=2>__________ ")
                       : QStringLiteral("<font color=black size=2>__________ ")) +
         name + QStringLiteral(" __________</font><br>"));
}

// Capitals come before the cut because toUpper can lengthen a text ("ß" becomes "SS"); in this
// order the result never exceeds length. With length 3, "abcd" gives "ABC", and a shorter text is
// returned whole.
QString RecordText(const QString& value, int length, bool upper) {
    return (upper ? value.toUpper() : value).left(length);
}

namespace {

// Must stay equal to kPersonRequestCode, which selects the person form of the request; otherwise a
// person answer would be read with another report's element names.
const QString Person = QStringLiteral("222");

// Leaves the table cell open, so the sections written afterwards fall inside it; it therefore has
// to run before them. The description is plain text and is escaped here, while the message from
// the answer comes ready from Html.
void WriteOpening(XmlReportWriter& writer, const QString& description) {
    writer.Line(QStringLiteral(R"(<table border="0" cellpadding="0" cellspacing="0" width="100%">)"));
    writer.Line(QStringLiteral("  <tr>"));
    writer.Line(QStringLiteral("  \t<td align=\"center\">"));
    writer.Line(QStringLiteral("   <B><font color=navy size=6>") + XmlReportWriter::Escape(description) +
                QStringLiteral("</font></B>"));
    writer.Line(QStringLiteral("<br>"));
    writer.Line(QStringLiteral("<br>"));
    writer.Line(QStringLiteral("   <B><font color=navy size=4>") + writer.Html(QStringLiteral("MENSAGEM-RESPOSTA")) +
                QStringLiteral("</font></B>"));
    writer.Line(QStringLiteral("<br>"));
    writer.Line(QStringLiteral("<font color=#999999 size=2>") + RuleLine(XmlPageStyle.RuleLength) +
                QStringLiteral("</font>"));
    writer.Line(QStringLiteral("  <tr>"));
    writer.Line(QStringLiteral("  \t<td align=\"center\">"));
}

void WriteClosingSection(XmlReportWriter& writer) {
    writer.Title(QStringLiteral("Número de Resposta"));
    writer.Line(QStringLiteral("<font color=black size=6>") +
                writer.Html(QStringLiteral("NUMERO-RESPOSTA"), QStringLiteral("RESPOSTA-RETORNO")) +
                QStringLiteral("</font><br>"));
    writer.Rule();
}

// Narrower than the choice of page: any code that is neither the person code nor a score code gets
// the company report, but only these also have company values copied to the record.
bool IsCompanyRecordCode(const QString& code) {
    static const QStringList codes = {"621", "622", "623", "624", "625", "627", "628"};
    return codes.contains(code);
}

} // namespace

// The sections follow the S- flags found in the answer, not the request held by the program. The
// basic and complete records are alternatives, while location and qualification are each added on
// their own "S".
void WritePersonReport(XmlReportWriter& w) {
    // Anything but an exact "S", a missing element included, selects the complete record.
    // SetPersonRecordValues repeats this test, and the two must agree for page and record to show
    // the same person data.
    const bool basic = w.Value(QStringLiteral("S-CADASTRO-BASICO")) == u"S";
    if (basic) {
        const QString g = QStringLiteral("CADASTRO-BASICO");
        w.Title(QStringLiteral("Cadastral Básico"));
        w.Data(QStringLiteral("Nome: ") + w.Html("NOME", g) + QStringLiteral(" - CPF: ") +
               w.Escape(FormatarCPF(w.Value("CPF", g))) + QStringLiteral(" - Nome da Mãe: ") + w.Html("NOME-MAE", g));
        w.Data(QStringLiteral("Data de Nascimento: ") + w.Html("DATA-NASCIMENTO", g) +
               QStringLiteral(" - Situação do CPF: ") + w.Html("SITUCAO-CPF", g));
    } else {
        const QString g = QStringLiteral("CADASTRO-COMPLETO");
        w.Title(QStringLiteral("Cadastral Completo"));
        w.Data(QStringLiteral("Nome: ") + w.Html("NOME", g) + QStringLiteral(" - CPF: ") +
               w.Escape(FormatarCPF(w.Value("CPF", g))) + QStringLiteral(" - Nome da Mãe: ") + w.Html("NOME-MAE", g));
        w.Data(QStringLiteral("Data de Nascimento: ") + w.Html("DATA-NASCIMENTO", g) +
               QStringLiteral(" - Nacionalidade: ") + w.Html("NACIONALIDADE", g) + QStringLiteral(" - Sexo: ") +
               w.Escape(DecodificarSexo(w.Value("SEXO", g))) + QStringLiteral(" - Signo: ") + w.Html("SIGNO", g));
        w.Data(QStringLiteral("Situação do CPF: ") + w.Html("SITUCAO-CPF", g) +
               QStringLiteral(" - Data de Atualização: ") + w.Html("DATA-ATUALIZACAO-CPF", g) +
               QStringLiteral(" - Região Origem do CPF: ") + w.Html("REGIAO-ORIGEM-CPF", g));
        w.Data(QStringLiteral("RG: ") + w.Html("NUMERO-RG", g) + QStringLiteral(" - Orgão Expeditor: ") +
               w.Html("ORGAO-EXPEDIDOR-RG", g) + QStringLiteral(" - Data Emissão RG: ") + w.Html("DATA-EMISSAO-RG", g) +
               QStringLiteral(" - UF RG: ") + w.Html("UF-RG", g));
        w.Data(QStringLiteral("Grau de Intrução: ") + w.Escape(DecodificarEscolaridade(w.Value("GRAU-INSTRUCAO", g))) +
               QStringLiteral(" - Quantidade de Dependentes: ") + w.Html("QUANTIDADE-DEPENDENTE", g) +
               QStringLiteral(" - Estado Civil: ") + w.Escape(DecodificarEstadoCivil(w.Value("ESTADO-CIVIL", g))));
        w.Data(QStringLiteral("Título de Eleitor: ") + w.Html("NUMERO-TITULO-ELEITOR", g) + QStringLiteral(" - Óbito: ") +
               w.Html("OBITO", g));
    }
    w.Rule();

    if (w.Value(QStringLiteral("S-LOCALIZACAO")) == u"S") {
        w.Title(QStringLiteral("Localização"));
        // One element stands for the whole group in these tests. An address without
        // TIPO-LOGRADOURO, for instance, gets no heading and no table even if its CEP is present.
        if (w.Value("CPF", "LOCALIZACAO-COMPLETO") != NotFound) {
            w.SubHeading(QStringLiteral("E-mail"));
            w.Lines("LOCALIZACAO-COMPLETO", {"Cpf", "e-Mail"}, {"CPF", "EMAIL"});
        }
        if (w.Value("TIPO-LOGRADOURO", "ENDERECO") != NotFound) {
            w.SubHeading(QStringLiteral("Endereços"));
            w.Rows("ENDERECO", {"Tipo", "End.", "", "", "", "CEP", "Cidade", ""},
                   {"TIPO-ENDERECO", "TIPO-LOGRADOURO", "LOGRADOURO", "NUMERO", "BAIRRO", "CEP", "CIDADE", "UF"});
        }
        if (w.Value("DDD", "TELEFONE") != NotFound) {
            w.SubHeading(QStringLiteral("Telefones"));
            w.Rows("TELEFONE", {"DDD", "Número", "Tipo"}, {"DDD", "NUMERO", "TIPO"});
        }
        w.Rule();
    }

    if (w.Value(QStringLiteral("S-QUALIFICACAO")) == u"S") {
        w.Title(QStringLiteral("Qualificação"));
        w.Rows("QUALIFICACAO", {"Cpf", "Óbito", ""}, {"CPF", "OBITO", "DATA-OBITO"}, true);
        if (w.Value("NOME", "PESSOA-RELACIONADA") != NotFound) {
            w.SubHeading(QStringLiteral("Relações"));
            w.Rows("PESSOA-RELACIONADA", {"Cpf", "", "Idade", "Grau Parentesco"},
                   {"CPF", "NOME", "IDADE", "GRAU-PARENTESCO"});
        }
        // The phones sit in the same QUALIFICACAO group as the person's data above, so the test is
        // on DDD rather than on the presence of the group.
        if (w.Value("DDD", "QUALIFICACAO") != NotFound) {
            w.SubHeading(QStringLiteral("Telefones"));
            w.Rows("QUALIFICACAO", {"DDD", "Nº", "Tipo", "Classificação", "Inclusão"},
                   {"DDD", "NUMERO", "TIPO", "CLASSIFICACAO", "DATA-INCLUSAO"});
        }
        if (w.Value("NOME", "HOUSEHOLD") != NotFound) {
            w.SubHeading(QStringLiteral("Household"));
            w.Rows("HOUSEHOLD", {"Cpf", "", "Idade", "Signo", "Nascimento", "Sexo"},
                   {"CPF", "NOME", "IDADE", "SIGNO", "DATA-NASCIMENTO", "SEXO"});
        }
        w.Rule();
    }
}

// Identification comes from whichever record the page shows, but address and phones are read
// without looking at S-LOCALIZACAO, so they are taken even when the page has no location section.
void SetPersonRecordValues(const XmlReportWriter& w, ConsultationRecord& r) {
    const QString g = w.Value(QStringLiteral("S-CADASTRO-BASICO")) == u"S" ? QStringLiteral("CADASTRO-BASICO")
                                                                             : QStringLiteral("CADASTRO-COMPLETO");
    r.str_cad_nome = RecordText(w.Value("NOME", g), 50, true);
    r.str_cad_nascimento = w.Value("DATA-NASCIMENTO", g);
    r.str_cad_mae = RecordText(w.Value("NOME-MAE", g), 50, true);
    const QString a = QStringLiteral("ENDERECO");
    r.str_cad_endereco = RecordText(w.Value("TIPO-LOGRADOURO", a) + QStringLiteral(". ") + w.Value("LOGRADOURO", a), 50, true);
    r.str_cad_numero = w.Value("NUMERO", a);
    r.str_cad_complemento = RecordText(w.Value("COMPLEMENTO", a), 50, true);
    r.str_cad_bairro = RecordText(w.Value("BAIRRO", a), 25, true);
    r.str_cad_cidade = RecordText(w.Value("CIDADE", a), 25, true);
    r.str_cad_cep = w.Value("CEP", a);
    const QString t = QStringLiteral("TELEFONE");
    r.str_cad_fone1 = (DoisUltimos(w.Value("DDD", t)) + w.Value("NUMERO", t)).trimmed();
    // The second phone is the second TELEFONE entry, not a numbered element as in the score
    // answers. Trimming removes blanks at either end of the joined text.
    r.str_cad_fone2 = (DoisUltimos(w.Value("DDD", t, 2)) + w.Value("NUMERO", t, 2)).trimmed();
}

RenderedReport RenderXmlReport(const XmlReportInput& input, ConsultationRecord& record) {
    // Everything is settled on a copy: a rendering that fails halfway changes neither the record nor the
    // page on screen (the page file replaces the old one only when closed).
    ConsultationRecord result = record;
    const QString& code = input.ConsultationCode;
    result.m_stringdedados = input.AnswerText;

    std::unique_ptr<ReportPageFile> page = WriteReportHead(input.AnswerText, input.Context);
    // A malformed answer raises here, after the head has been written. The page is then dropped
    // without Close, so the earlier page stays in place and the record is unchanged.
    const AnswerIndex index = BuildAnswerIndex(input.AnswerText);
    XmlReportWriter writer(*page, index, code);

    // Status "9" is the bureau's own error. The page then holds just the head and the error block,
    // and the second value returned is true. The raw answer is kept in the record in any mode, but
    // the "9" mark and the code are not set when the mode is "Resultado".
    if (writer.Value(QStringLiteral("STATUS-RESPOSTA")) == u"9") {
        WriteErrorBlock(*page, writer.Value(QStringLiteral("MENSAGEM-RESPOSTA")), XmlPageStyle);
        page->Close();
        if (input.Mode != u"Resultado") {
            result.str_constamrestricoes = QStringLiteral("9");
            result.str_cad_codscpc = code;
        }
        record = result;
        return {page->Path(), true, page->Bytes()};
    }

    result.str_constamrestricoes = QStringLiteral("8");
    const QString consulted = writer.Value(QStringLiteral("S-CONSULTA"));
    // The description follows the code echoed in the answer, while the layout below follows the
    // code that was asked for. TypeDescription may be unset, and the heading is then empty.
    WriteOpening(writer, input.TypeDescription ? input.TypeDescription(consulted) : QString());
    if (code == Person)
        WritePersonReport(writer);
    else if (IsScoreReportCode(code))
        WriteScoreReport(writer);
    else
        WriteCompanyReport(writer);
    WriteClosingSection(writer);
    WriteClosingLines(*page, XmlPageStyle);
    page->Close();

    // This has to precede the setters: the person and score ones overwrite it with the answer's
    // first phone, while a code without a setter keeps the phone typed in the form.
    result.str_cad_fone1 = input.Complement.DDD + u' ' + RemoverTracoBarra(input.Complement.Fone);
    if (code == Person)
        SetPersonRecordValues(writer, result);
    else if (IsScoreReportCode(code))
        SetScoreRecordValues(writer, result);
    else if (IsCompanyRecordCode(code))
        SetCompanyRecordValues(writer, result);
    // Comes after the setters, so the RG typed in the form is the one kept.
    result.str_cad_rg = input.Complement.RG;
    if (input.Mode != u"Resultado") {
        result.str_cad_codscpc = input.Type.str_codigo_scpc;
        // The score surcharge is added once a score option is chosen. With a tariff of 2.00 and a
        // surcharge of 1.50, option 1 gives 3.50 and option 0 gives 2.00.
        result.n_cad_tarifa =
            input.Type.n_tarifa + (input.Complement.ScoreOption >= 1 ? input.Type.n_tarifa_score : 0.0);
        // Both fields are emptied first, so a record reused for the other kind of document does
        // not keep the old number beside the new one.
        result.str_cad_cpf.clear();
        result.str_cad_cnpj.clear();
        (input.IsCpf ? result.str_cad_cpf : result.str_cad_cnpj) = input.DocumentDigits;
    }
    if (input.Mode == u"Consulta" && !input.CustomerKnown)
        result.str_cad_cliente = QStringLiteral("I");
    // Assigned after the page is closed and the values are settled, so an exception at any earlier
    // step leaves the caller's record as it was.
    record = result;
    return {page->Path(), false, page->Bytes()};
}

} // namespace scpc
