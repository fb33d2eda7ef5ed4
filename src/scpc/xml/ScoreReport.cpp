// The consumer profile answered for the score codes: status, scores, identification, location and the
// restrictive records.
#include "controller/FormatSettings.h"
#include "report/CodeTables.h"
#include "report/ReportPageFile.h"
#include "scpc/xml/XmlReportWriter.h"

#include <functional>

namespace scpc {

namespace {

// Both score sections read this one group. The approval score takes it without a number, while
// WriteOtherModels passes 2 and 3, so the models are told apart only by their position in the
// answer.
const QString Scv = QStringLiteral("SCORE-CLASSIFICACAO-VARIOS-MODELOS");

// A section of the restrictive pattern: its title; "Nada Consta" when the group's REGISTRO is "N", else
// its writers (also when the group or its REGISTRO is missing); the rule.
void Restrictive(XmlReportWriter& w, const QString& title, const QString& group, const std::function<void()>& body) {
    w.Title(title);
    // The match is exact: a lower-case "n", or any value other than "N", runs the section's
    // writers.
    if (w.Value(QStringLiteral("REGISTRO"), group) == u"N")
        w.NadaConsta();
    else
        body();
    // The closing rule is drawn here on both paths, so a body must not end with a rule of its own
    // or the section would get two.
    w.Rule();
}

// A total read as a whole number and written without leading zeros; anything else (also "_") ends the
// rendering with the conversion error.
QString Number(const XmlReportWriter& w, const QString& name, const QString& group) {
    // For example, "00012" comes out as "12". The result holds only digits and perhaps a minus
    // sign, so callers join it to the markup without Escape.
    return IntToStr(StrToInt(w.Value(name, group)));
}

// Opens the report for each of the score codes. Values come from Html because Data and Line put
// their argument into the page as it stands.
void WriteStatusAndScore(XmlReportWriter& w) {
    w.Title(QStringLiteral("Status do Consumidor"));
    w.Data(w.Html("MENSAGEM", "STATUS-CONSUMIDOR"));
    w.Rule();

    w.Title(QStringLiteral("Score de Aprovação PF"));
    w.Data(w.Html("NOMESCORE", Scv));
    // This goes through Line with its own font element because Data would set the score in the
    // ordinary navy size 2, and here it has to stand out in size 4.
    w.Line(QStringLiteral("<font color=black size=4>") + w.Html("SCORE", Scv) + QStringLiteral("</font><br>"));
    w.Data(w.Html("TEXTO", Scv));
    w.Line(QStringLiteral("<br>"));
    // The notice is running text cut by hand over three calls, each closing its own font element
    // and line. The cuts fall inside sentences, so a change of wording means rebalancing all three
    // pieces.
    w.Line(QStringLiteral("<font color=black size=2>Esta análise foi baseada na validação de informações existentes "
                          "na Boa Vista SCPC e é de inteira</font><br>"));
    w.Line(QStringLiteral("<font color=black size=2>responsabilidade do usuário e da empresa a decisão de "
                          "aprovar/reprovar a negociação. As informações</font><br>"));
    w.Line(QStringLiteral("<font color=black size=2>são confidenciais e é proibida a sua reprodução total ou parcial, "
                          "bem como qualquer forma de divulgação.</font><br>"));
    w.Rule();
}

// Values arrive in two ways. Those printed as received come from Html, ready for the page; those
// that need formatting or decoding are fetched raw with Value, converted, and only then passed
// through Escape. Escaping first would hand the converters a changed text.
void WriteIdentification(XmlReportWriter& w) {
    const QString g = QStringLiteral("IDENTIFICACAO");
    w.Title(QStringLiteral("Identificação"));
    w.Data(QStringLiteral("Nome: ") + w.Html("NOME", g) + QStringLiteral(" CPF: ") +
           w.Escape(FormatarCPF(w.Value("DOCUMENTO", g))) + QStringLiteral(" Nome da Mãe: ") + w.Html("NOMEMAE", g));
    // The nationality is a fixed "_" in the text and is not looked up in the answer; the complete
    // person report, by contrast, reads it from an element.
    w.Data(QStringLiteral("Data de Nascimento: ") + w.Html("DATANASCIMENTO", g) +
           QStringLiteral(" Nacionalidade: _ Sexo: ") + w.Escape(DecodificarSexo(w.Value("SEXOCONSULTADO", g))));
    w.Data(QStringLiteral("Situação do CPF: ") + w.Escape(DecodificarSituacaoCPF(w.Value("SITUACAORECEITA", g))) +
           QStringLiteral(" Data de Atualização: ") + w.Html("DATAATUALIZACAO", g) +
           QStringLiteral(" Região Origem do CPF: ") + w.Escape(CpfRegionName(w.Value("REGIAOCPF", g))));
    // The bureau's element names, spelled as it spells them.
    w.Data(QStringLiteral("RG: ") + w.Html("UMERORG", g) + QStringLiteral(" Orgão Expeditor: ") +
           w.Html("ORGAOEMISSOR", g) + QStringLiteral(" Data Emissão RG: ") + w.Html("DATAEMISSAORG", g) +
           QStringLiteral(" UF RG: ") + w.Html("UNIDADEFEDARATIVARG", g));
    w.Data(QStringLiteral("Grau de Intrução: ") + w.Escape(DecodificarEscolaridade(w.Value("GRAUINSTRUCAO", g))) +
           QStringLiteral(" Quantidade de Dependentes: ") + w.Html("NUMERODEPENDENTES", g) +
           QStringLiteral(" Estado Civil: ") + w.Escape(DecodificarEstadoCivil(w.Value("ESTADOCIVIL", g))));
    w.Data(QStringLiteral("Título de Eleitor: ") + w.Html("TITULOELEITOR", g) + QStringLiteral(" Óbito: ") +
           w.Html("OBITO", g));
    w.Rule();
}

// Called for code 395 only. The three tables share one pair of lists matched by position:
// DESCRICAO has an empty label and VALOR goes under "Média". A column added to one list needs its
// partner in the other.
void WriteIndicators(XmlReportWriter& w) {
    const QStringList labels = {"", "Média"};
    const QStringList names = {"DESCRICAO", "VALOR"};
    w.Title(QStringLiteral("Indicadores Positivos"));
    w.Line(QStringLiteral("<font color=Black size=2>Operações Parceladas</font><br>"));
    w.Rows("OPERACOES-PARCELADAS", labels, names);
    // The true argument only changes the colour name from "black" to "Black". HTML ignores the
    // case of colour names, so the page looks the same and just its text differs.
    w.SubHeading(QStringLiteral("Cartão de Crédito, Cheque Especial e Outros Rotativos"), true);
    w.Rows("CARTAO-CREDITO-CHEQUE-ESPECIAL-E-OUTROS-ROTATIVOS", labels, names);
    w.SubHeading(QStringLiteral("Pontualidade de Pagamento dos Compromissos"), true);
    w.Line(QStringLiteral("<font color=Black size=2>Parcelados</font><br>"));
    w.Rows("NOTA-PONTUALIDADE", labels, names);
    w.Rule();
}

// Prints models 2 and 3 of the score group; number 3 appears only when instalmentLimit is set,
// which WriteScoreReport does for code 395.
void WriteOtherModels(XmlReportWriter& w, bool instalmentLimit) {
    // The heading comes from the answer, unlike the fixed titles elsewhere. Title does not escape
    // what it gets, so it must be given the Html form.
    w.Title(w.Html("DESCRICAONATUREZA", Scv, 2));
    // The same element means different things by position: SCORE is shown as a class in number 2
    // and as an amount of money in number 3, while TEXTO is the monthly income in number 2 and a
    // plain text line in number 3.
    w.Data(QStringLiteral("Faixa/Classe: ") + w.Html("SCORE", Scv, 2));
    w.Data(QStringLiteral("Renda Mensal (em Reais): ") + w.Html("TEXTO", Scv, 2));
    w.Line(QStringLiteral("<br>"));
    w.Line(QStringLiteral("<font color=black size=2>") + w.Html("TEXTO2", Scv, 2) + QStringLiteral("</font><br>"));
    w.Rule();
    // Codes 353 and 354 leave here, after the rule that closes the first section, so model 3 is
    // not even read for them.
    if (!instalmentLimit)
        return;
    w.Title(QStringLiteral("Limite de Parcela"));
    // MoneyText works on the raw value, hence Value with Escape around the finished text instead
    // of Html.
    w.Data(QStringLiteral("Valor: ") + w.Escape(MoneyText(w.Value("SCORE", Scv, 3))));
    w.Data(w.Html("TEXTO", Scv, 3));
    w.Line(QStringLiteral("<br>"));
    w.Line(QStringLiteral("<font color=black size=2>") + w.Html("TEXTO2", Scv, 3) + QStringLiteral("</font><br>"));
    w.Rule();
}

// Address and phones all come from one group. The address is a single line with fixed punctuation,
// so the separators are printed whatever the values between them turn out to be.
void WriteLocation(XmlReportWriter& w) {
    const QString g = QStringLiteral("LOCALIZACAO");
    w.Title(QStringLiteral("Localização"));
    w.Data(w.Html("TIPOLOGRADOURO", g) + QStringLiteral(". ") + w.Html("NOMELOGRADOURO", g) + QStringLiteral(", ") +
           w.Html("NUMEROLOGRADOURO", g) + QStringLiteral(" - ") + w.Html("BAIRRO", g) + QStringLiteral(" - ") +
           w.Html("CIDADE", g) + QStringLiteral("-") + w.Html("UNIDADEFEDERATIVA", g) + QStringLiteral(" CEP: ") +
           w.Escape(FormatarCEP(w.Value("CEP", g))));
    QString phones = QStringLiteral("Telefones:");
    // The phones are numbered elements of one group, not repeated groups: i = 2 reads "DDD-2" and
    // "TELEFONE-2". All three places are printed without testing whether a phone is there.
    // SetScoreRecordValues keeps just the first two.
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        phones += QStringLiteral(" (") + w.Escape(DoisUltimos(w.Value("DDD-" + n, g))) + QStringLiteral(") ") +
                  w.Html("TELEFONE-" + n, g);
    }
    w.Data(phones);
    w.Rule();
}

// The answer to 395 carries another summary group, with other element names and its own list of
// consultations, so it has a separate branch. The label and name lists at the top serve the detail
// table of both branches.
void WritePreviousConsultations(XmlReportWriter& w) {
    const QStringList labels = {"Tipo Ocorrência", "Data", "Empresa"};
    const QStringList names = {"TIPOOCORRENCIA", "DATA", "INFORMANTE"};
    if (w.Code() != u"395") {
        const QString g = QStringLiteral("RESUMOCONSULTAS-ANTERIORES-90-DIAS");
        // The lambda holds g, labels and names by reference. That works because Restrictive calls
        // it before returning; a Restrictive that kept the function for later would leave those
        // references dangling.
        Restrictive(w, QStringLiteral("Consultas Anteriores"), g, [&] {
            // Restrictive also runs this body when the summary group is missing, so the totals
            // must be whole numbers whenever REGISTRO is not "N"; otherwise Number raises and no
            // page is completed.
            w.Data(QStringLiteral("Total de Consultas: ") + Number(w, "TOTAL", g));
            QStringList months;
            // Each month is built from three numbered elements. With MES-1 "05", ANO-1 "2024" and
            // TOTAL-1 "003" the first piece is "05/2024: 3", and the four pieces are joined by " -
            // ".
            for (int i = 1; i <= 4; ++i) {
                const QString n = QString::number(i);
                months << w.Html("MES-" + n, g) + u'/' + w.Html("ANO-" + n, g) + QStringLiteral(": ") +
                              Number(w, "TOTAL-" + n, g);
            }
            w.Data(months.join(QStringLiteral(" - ")));
            w.SubHeading(QStringLiteral("Últimos Consultantes"));
            w.Rows("CONSULTAS-ANTERIORES", labels, names);
        });
        return;
    }
    const QString g = QStringLiteral("RESUMO-CONSULTAS-ANTERIORES");
    Restrictive(w, QStringLiteral("Consultas Anteriores po Segmento"), g, [&] {
        // Three totals pass through Number in this branch: the whole period, the last month and
        // the one before it. One that is not a whole number ends the rendering, just as in the
        // other branch.
        w.Data(QStringLiteral("Total de Consultas: ") + Number(w, "TOTALDECONSULTAS", g) + QStringLiteral(" - ") +
               QStringLiteral("Periodo: ") + w.Html("PERIODOINICIAL", g) + QStringLiteral(" a ") +
               w.Html("PERIODOFINAL", g));
        w.Data(QStringLiteral("Último Mês: ") + w.Html("PERIODO", g) + QStringLiteral(" Total: ") +
               Number(w, "TOTALULTIMOMES", g) + QStringLiteral(" - ") + QStringLiteral("Penúltimo Mês: ") +
               w.Html("PERIODOPENULTIMOMES", g) + QStringLiteral(" Total: ") + Number(w, "TOTALPENULTIMOMES", g));
        w.SubHeading(QStringLiteral("Últimos Consultantes"));
        w.Rows("RELACAO-CONSULTAS-ANTERIORES-CREDITO-SEGMENTO", labels, names);
    });
}

// Each section is decided by the REGISTRO of the group passed to Restrictive. Where a summary and
// a detail list both exist, the summary decides for both, and the detail group's own REGISTRO is
// not consulted. Labels and element names are paired by position. An empty label belongs to a
// value without a heading, such as the currency after an amount, and must stay in place to keep
// the pairs aligned.
void WriteRestrictions(XmlReportWriter& w) {
    const QString br = QStringLiteral("<br>");
    Restrictive(w, QStringLiteral("Registros de Débito"), "RESUMO-OCORRENCIAS-DE-DEBITOS", [&] {
        w.Rows("RESUMO-OCORRENCIAS-DE-DEBITOS", {"Vl. Devedor", "Vl. Avalista", "Vl. Acumulado"},
               {"TOTALDEVEDOR", "TOTALAVALISTA", "VALORACOMULADO"});
        w.Line(br);
        w.Rows("DEBITOS", {"Tipo", "Contrato", "Ocorrência", "Disponib.", "Valor", "", "Situacao", "Informante"},
               {"TIPOOCORRENCIA", "CONTRATO", "DATAOCORRENCIA", "DATADISPONIBILIZACAO", "VALOR", "MOEDA", "SITUACAO",
                "INFORMANTE"});
    });
    Restrictive(w, QStringLiteral("Ações Cíveis"), "RESUMO-DE-ACOES-CIVEIS", [&] {
        w.Rows("RESUMO-DE-ACOES-CIVEIS", {"Quantidade", "Periodo", ""}, {"QUANTIDADE", "PERIODOINICIAL", "PERIODOFINAL"});
        w.Line(br);
        w.Rows("RELACAO-DE-ACOES-CIVEIS", {"Vara", "Proc.", "Ação Cível", "Autor", "Valor"},
               {"VARA", "PROCESSO", "ACAOCIVEL", "AUTOR", "VALOR"});
    });
    // There is no separate summary here: the group that decides the section is also the one
    // listed. The same holds for company shares, stopped cheques and complementary information.
    Restrictive(w, QStringLiteral("Recuperações e Falências"), "RELACAO-FALENCIA-RECUPERACAO-JUDICIAL", [&] {
        w.Lines("RELACAO-FALENCIA-RECUPERACAO-JUDICIAL",
                {"Documento", "Razão Social", "Ocorrência", "Cartório", "Data da Ocorrência"},
                {"NUMERODOCUMENTO", "RAZAOSOCIAL", "TIPOOCORRENCIA", "CARTORIO", "DATAOCORRENCIA"});
    });
    Restrictive(w, QStringLiteral("Participação em Empresas"), "PARTICIPACOES-DO-DOCUMENTO-CONSULTADO", [&] {
        w.Rows("PARTICIPACOES-DO-DOCUMENTO-CONSULTADO", {"Empr.", "CNPJ", "Tipo", "% Part.", "Entr."},
               {"RAZAOSOCIAL", "NUMERODOCUMENTOB", "TIPOSOCIO", "VALOREMPERCENTUAL", "DATADEENTRADA"});
    });
    Restrictive(w, QStringLiteral("Cheques sem Fundo"), "RESUMO-DEVOLUCOES-INFORMADAS-PELO-CCF", [&] {
        w.Rows("RESUMO-DEVOLUCOES-INFORMADAS-PELO-CCF",
               {"Doc.", "Nome", "Tt. Nomes", "Motivo 12", "Motivo 13", "Motivo 14", "Motivo 99"},
               {"NUMERODOCUMENTO", "NOME", "TOTALNOMES", "MOTIVO-12", "MOTIVO-13", "MOTIVO-14", "MOTIVO-99"});
        // A navy line of 110 hyphens parts the summary from the list here, where other sections
        // use a bare line break. It is not Rule(), which marks the end of a section.
        w.Line(QStringLiteral("<font color=navy size=2>") + QString(110, u'-') + QStringLiteral("</font><br>"));
        // Each return reason takes two neighbouring columns, its own value and the date of its
        // last occurrence, for reasons 12, 13, 14 and 99. Both lists have 13 entries; adding a
        // reason means adding a pair at the same place in each.
        w.Lines("RELACAO-DEVOLUCOES-INFORMADAS-PELO-CCF",
                {"Doc.", "Nome", "Banco", "Ag.", "Motivo 12", "Ocorrencia 12", "Motivo 13", "Ocorrencia 13", "Motivo 14",
                 "Ocorrencia 14", "Motivo 99", "Ocorrencia 99", "Nome do Banco"},
                {"NUMERODOCUMENTO", "NOME", "BANCO", "AGENCIA", "MOTIVO-12", "DATA-ULTIMA-OCORRENCIA-12", "MOTIVO-13",
                 "DATA-ULTIMA-OCORRENCIA-13", "MOTIVO-14", "DATA-ULTIMA-OCORRENCIA-14", "MOTIVO-99",
                 "DATA-ULTIMA-OCORRENCIA-99", "NOMEBANCO"});
    });
    Restrictive(w, QStringLiteral("Cheque Sustado Motivo 21(Contra Ordem ou Oposição ao Pagamento)"),
                "CHEQUES-SUSTADOS-PELO-MOTIVO-21", [&] {
                    // The cheque range uses two elements under one heading: "Cheque de-até" labels
                    // CHEQUEINICIAL, and the empty label after it belongs to CHEQUEFINAL.
                    w.Rows("CHEQUES-SUSTADOS-PELO-MOTIVO-21",
                           {"Doc.", "Banco", "Ag.", "CC", "Cheque de-até", "", "Valor", ""},
                           {"NUMERODOCUMENTO", "BANCO", "AGENCIA", "CONTACORRENTE", "CHEQUEINICIAL", "CHEQUEFINAL",
                            "VALOR", "MOEDA"});
                });
    Restrictive(w, QStringLiteral("Cheques Devoluções Informadas pelo Usuário"), "RESUMO-DEVOLUCOES-INFORMADA-PELO-USUARIO",
                [&] {
                    w.Rows("RESUMO-DEVOLUCOES-INFORMADA-PELO-USUARIO",
                           {"Doc.", "Vl. Total", "1ª Devolução", "Últ. Devolucao"},
                           {"NUMERODOCUMENTO", "TOTAL", "DATAPRIMEIRADEVOLUCAO", "DATAULTIMADEVOLUCAO"});
                    w.Line(br);
                    w.Rows("DEVOLUCOES-INFORMADAS-PELO-USUARIO",
                           {"Doc.", "Banco", "Ag.", "Cc.", "Nº Chq", "", "Motivo", "Valor", ""},
                           {"DOCUMENTO", "BANCO", "AGENCIA", "CONTACORRENTE", "CHEQUEINICIAL", "CHEQUEFINAL", "MOTIVO",
                            "VALOR", "MOEDA"});
                });
    Restrictive(w, QStringLiteral("Outras Informações"), "INFORMACOES-COMPLEMENTARES", [&] {
        w.Lines("INFORMACOES-COMPLEMENTARES", {"", "Origem", "UF", "Tipo"}, {"TEXTO", "ORIGEM", "UFORIGEM", "TIPO"});
    });
    Restrictive(w, QStringLiteral("Protestos"), "RESUMO-TITULOS-PROTESTADOS", [&] {
        w.Rows("RESUMO-TITULOS-PROTESTADOS", {"Vl. Total", "UF", "Periodo", "", "Vl. Acumulado", ""},
               {"TOTAL", "UF", "PERIODOINICIAL", "PERIODOFINAL", "VALORACUMULADO", "MOEDA"});
        w.Line(br);
        w.Rows("TITULOS-PROTESTADOS", {"Tipo", "Cartório", "Ocorrência", "Valor", ""},
               {"TIPOOCORRENCIA", "CARTORIO", "DATAOCORRENCIA", "VALOR", "MOEDA"});
    });
}

} // namespace

// RenderXmlReport asks this twice, once to choose the page writer and once to choose the record
// setter, so a code added here gets both. WriteScoreReport would then print it in the short form
// of 353 unless it is also handled there.
bool IsScoreReportCode(const QString& code) {
    return code == u"353" || code == u"354" || code == u"395";
}

// The three codes are growing versions of one page. 353 has the common sections; 354 adds linked
// phones and other spellings of the name; 395 adds those two, the positive indicators and the
// instalment limit, and changes the layout of previous consultations. The order of the calls is
// the order on the page.
void WriteScoreReport(XmlReportWriter& w) {
    const bool full = w.Code() == u"395";
    WriteStatusAndScore(w);
    WriteIdentification(w);
    if (full)
        WriteIndicators(w);
    WriteOtherModels(w, full);
    WriteLocation(w);
    if (w.Code() == u"354" || full) {
        Restrictive(w, QStringLiteral("Telefones Vinculados"), "TELEFONE-VINCULADO-DOCUMENTO-INFORMADO", [&] {
            w.Rows("TELEFONE-VINCULADO-DOCUMENTO-INFORMADO", {"DDD", "Telefone", "CEP", "Cidade", ""},
                   {"DDD", "TELEFONE", "CEP", "CIDADE", "UF"});
        });
        Restrictive(w, QStringLiteral("Outras Grafias"), "OUTRAS-GRAFIAS", [&] {
            w.Lines("OUTRAS-GRAFIAS",
                    {"Nome", "CPF", "Nascimento", "Tipo End.", "Endereço", "Nº", "Complemento", "Bairro", "Cidade",
                     "Estado", "CEP"},
                    {"NOME", "CPF", "DATANASCIMENTO", "TIPO", "NOMELOGRADOURO", "NUMERO", "COMPLEMENTO", "BAIRRO",
                     "CIDADE", "UF", "CEP"});
        });
    }
    WritePreviousConsultations(w);
    WriteRestrictions(w);
}

// Fills the record from the same two groups the page shows. It uses Value rather than Html because
// the record keeps plain text, in which escaped characters would be wrong. RecordText puts names
// and address parts in capitals and cuts them to 50 or 25 characters.
void SetScoreRecordValues(const XmlReportWriter& w, ConsultationRecord& r) {
    const QString id = QStringLiteral("IDENTIFICACAO");
    const QString l = QStringLiteral("LOCALIZACAO");
    r.str_cad_nome = RecordText(w.Value("NOME", id), 50, true);
    r.str_cad_nascimento = w.Value("DATANASCIMENTO", id);
    r.str_cad_mae = RecordText(w.Value("NOMEMAE", id), 50, true);
    // The cut applies to the joined text, so the street type and the ". " count towards the 50:
    // "RUA" with its separator takes 5 and leaves 45 for the street name.
    r.str_cad_endereco =
        RecordText(w.Value("TIPOLOGRADOURO", l) + QStringLiteral(". ") + w.Value("NOMELOGRADOURO", l), 50, true);
    r.str_cad_numero = w.Value("NUMEROLOGRADOURO", l);
    r.str_cad_complemento = RecordText(w.Value("COMPLEMENTO", l), 50, true);
    r.str_cad_bairro = RecordText(w.Value("BAIRRO", l), 25, true);
    r.str_cad_cidade = RecordText(w.Value("CIDADE", l), 25, true);
    r.str_cad_cep = w.Value("CEP", l);
    // Area code and number are joined with no separator. This replaces the phone typed in the
    // form, which RenderXmlReport puts in the same field just before calling this method.
    r.str_cad_fone1 = DoisUltimos(w.Value("DDD-1", l)) + w.Value("TELEFONE-1", l);
    r.str_cad_fone2 = DoisUltimos(w.Value("DDD-2", l)) + w.Value("TELEFONE-2", l);
}

} // namespace scpc
