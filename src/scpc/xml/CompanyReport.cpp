// The bureau's company product (elements prefixed "DEF-"), answered for every code that is neither the
// person nor a score code. Seven product codes change the layout.
#include "controller/Controller.Tools.h"
#include "report/CodeTables.h"
#include "scpc/xml/XmlReportWriter.h"

namespace scpc {

namespace {

// Compares whole texts with case and leading zeros significant, so "0623" does not match "623". An
// empty code matches none of the lists in this document, and an unlisted code falls through to the
// default layout.
bool In(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes) {
        if (code == QLatin1String(c))
            return true;
    }
    return false;
}

// These two codes carry their data in the "-BASICO" groups. The page and the stored record both
// take their choice from here, so a code added to this list changes the elements read by
// WriteIdentification, WriteLocation and SetCompanyRecordValues together.
bool BasicIdentification(const QString& code) {
    return In(code, {"623", "627"});
}

// For these codes the partner and participation lists appear even when their switches are off, and
// civil actions and bankruptcies are added to the restrictions.
bool ExtendedLists(const QString& code) {
    return In(code, {"621", "622", "625", "628"});
}

// The full group is the fallback, so a code known to none of the lists also reads
// DEF-IDENTIFICACAO-COMPLETO.
QString IdentificationGroup(const QString& code) {
    return BasicIdentification(code) ? QStringLiteral("DEF-IDENTIFICACAO-BASICO")
                                     : QStringLiteral("DEF-IDENTIFICACAO-COMPLETO");
}

// The request's product switches as the answer echoes them.
bool SwitchOn(const XmlReportWriter& w, const QString& name) {
    // A switch the answer does not echo comes back as "_" and so counts as off. Off is also the
    // result for a lower-case "s", as the comparison is exact.
    return w.Value(name, QStringLiteral("S-DEFINE-PRODUTO")) == u"S";
}

// " - " + the complement when the answer has one.
QString Complement(const XmlReportWriter& w, const QString& name, const QString& group) {
    const QString value = w.Value(name, group);
    // The test runs on the raw value, before escaping. An empty complement differs from "_", so it
    // still yields the " - " separator.
    return value == NotFound ? QString() : QStringLiteral(" - ") + w.Escape(value);
}

// Writes the echoed request, the consumer status, the caution level and the score, in that order.
// How far it gets depends on the code: 624 ends after the first section.
void WriteHeadSections(XmlReportWriter& w) {
    const QString& code = w.Code();
    w.Title(QStringLiteral("Informações Fornecidas"));
    // Values that need formatting are fetched with Value, formatted, and escaped last, because
    // Html is called with an element name and not with a finished text. Both look-ups here name no
    // group, so they are not tied to one section of the answer.
    w.Data(QStringLiteral("CNPJ : ") + w.Escape(FormatarCNPJ(w.Value("DEF-CNPJ"))) + QStringLiteral(" - Razão Social : ") +
           w.Html("DEF-RAZAO-SOCIAL"));
    w.Rule();

    // This list cuts across the layout split: 627 is a basic code, while 625 and 628 use the full
    // identification.
    if (In(code, {"625", "627", "628"})) {
        w.Title(QStringLiteral("Status do Consumidor"));
        w.Data(w.Html("DEF-MENSAGEM", "DEF-STATUS-CONSUMIDOR"));
        w.Rule();
    }
    // Everything below is skipped for 624, both the caution level and the score. A section that
    // 624 should also show has to go above this return.
    if (code == u"624")
        return;

    // The flag alone decides whether the whole block appears, including its fixed disclaimers. The
    // description is printed without a check of its own.
    if (w.Value("DEF-FLAG", "DEF-DECISAO") != NotFound) {
        w.Title(QStringLiteral("Nível de Cautela Indicado para essa Negociação"));
        w.Line(QStringLiteral("<font color=navy size=3>Nível : ") + w.Html("DEF-FLAG", "DEF-DECISAO") +
               QStringLiteral("</font><br> "));
        w.Line(QStringLiteral("<font color=navy size=3>") + w.Html("DEF-DESCRICAO", "DEF-DECISAO") +
               QStringLiteral("</font><br>"));
        w.Line(QStringLiteral("<br>"));
        w.Line(QStringLiteral("<font color=navy size=2>Esta análise foi baseada na validação de informações existentes "
                              "na Boa Vista SCPC e é de inteira responsabilidade do usuário e da empresa a decisão "
                              "de</font><br>"));
        w.Line(QStringLiteral("<font color=navy size=2>aprovar/reprovar a negociação. As informações são confidenciais "
                              "e é proibida a sua reprodução total ou parcial, bem como qualquer forma de "
                              "divulgação.</font><br>"));
        w.Line(QStringLiteral("<br>"));
        w.Line(QStringLiteral("<font color=black size=2>O cálculo desta recomendação de decisão não considera "
                              "informações do Cadastro Positivo – Lei 12.414/2011.</font><br>"));
        w.Line(QStringLiteral("<font color=black size=2>(dados com informações de adimplemento para formação de "
                              "histórico de crédito)</font><br>"));
        w.Rule();
    }

    // From here on there is no presence check: the score section is written for every code that
    // gets past the 624 return, whether or not the answer has a DEF-SCORE-PJ group.
    const QString s = QStringLiteral("DEF-SCORE-PJ");
    w.Line(QStringLiteral("<font color=#999999 size=3>Risco Empresarial</font> <br>"));
    // There is no <br> at the end of this piece, so the probability continues on the same printed
    // line. The numeric and alphabetic classifications below are joined in the same way.
    w.Line(QStringLiteral("<font color=navy size=3>Score : ") + w.Html("DEF-SCORE", s) + QStringLiteral(" - </font> "));
    w.Line(QStringLiteral("<font color=navy size=3>Probabilidade de Inadimplência : ") + w.Html("DEF-PROBABILIDADE", s) +
           QStringLiteral(" %</font><br>"));
    w.Line(QStringLiteral("<font color=navy size=2>Classificação Numérica : ") +
           w.Html("DEF-CLASSIFICACAO-NUMERICA", s) + QStringLiteral("</font>"));
    w.Line(QStringLiteral("<font color=navy size=2> - Classificação Alfabética : ") +
           w.Html("DEF-CLASSIFICACAO-ALFABETICA", s) + QStringLiteral("</font><br>"));
    w.Line(QStringLiteral("<br>"));
    w.Line(QStringLiteral("<font color=black size=2>") + w.Html("DEF-TEXTO", s) + QStringLiteral("</font><br>"));
    w.Rule();
}

// One sequence of lines serves both layouts. The group g and the flag basic come from the same
// test on the code, so they agree; g picks where the shared elements are read, and basic picks the
// lines that exist in one layout only.
void WriteIdentification(XmlReportWriter& w) {
    const QString& code = w.Code();
    const bool basic = BasicIdentification(code);
    const QString g = IdentificationGroup(code);
    w.Title(QStringLiteral("Identificação"));
    w.Data(QStringLiteral("CNPJ : ") + w.Escape(FormatarCNPJ(w.Value("DEF-CNPJ"))));
    w.Data(QStringLiteral("Razão Social : ") + w.Html("DEF-RAZAO-SOCIAL", g));
    w.Data(QStringLiteral("Nome Fantasia : ") + w.Html("DEF-NOME-FANTASIA", g));
    // The date of the CNPJ status has a different element name in each group,
    // DEF-DATA-SITUACAO-CNPJ in the basic one and DEF-DATA-SITUACAO in the full one. The other
    // names on this line are the same in both.
    w.Data(QStringLiteral("Situação do CNPJ : ") + w.Html("DEF-SITUACAO-CNPJ", g) +
           QStringLiteral(" - Data da Situação : ") +
           w.Html(basic ? QStringLiteral("DEF-DATA-SITUACAO-CNPJ") : QStringLiteral("DEF-DATA-SITUACAO"), g) +
           QStringLiteral(" - Data Consulta Rec. Federal : ") + w.Html("DEF-DATA-CONSULTA-RECEITA-FEDERAL", g) +
           QStringLiteral(" - UF NIRE : ") + w.Html("DEF-UF-NIRE", g) + QStringLiteral(" - ") +
           w.Html("DEF-NUMERO-NIRE", g));
    // Leaves out the two basic codes and also 625, which otherwise reads the full group. This is
    // why the test is not simply !basic.
    if (!In(code, {"623", "625", "627"}))
        w.Data(QStringLiteral("Razão Social Anterior : ") + w.Html("DEF-RAZAO-SOCIAL-ANTERIOR", g) +
               QStringLiteral(" - Data Alteracao Razão Social : ") + w.Html("DEF-DATA-ALTERACAO-RAZAO-SOCIAL", g));
    w.Data(QStringLiteral("UF-Inscrição Estadual : ") + w.Html("DEF-UF-INSCRICAO-ESTADUAL", g) + QStringLiteral(" - ") +
           w.Html("DEF-INSCRICAO-ESTADUAL", g) + QStringLiteral(" - Data da Fundação : ") +
           w.Html("DEF-DATA-FUNDACAO", g) + QStringLiteral(" - Data de Encerramento : ") +
           w.Html("DEF-DATA-ENCERRAMENTO", g));
    if (!basic)
        w.Data(QStringLiteral("Situação SINTEGRA : ") + w.Html("DEF-SITUACAO-SINTEGRA", g) +
               QStringLiteral(" - Data Situação SINTEGRA : ") + w.Html("DEF-DATA-SITUACAO-SINTEGRA", g) +
               QStringLiteral(" - Data Consulta SINTEGRA : ") + w.Html("DEF-DATA-CONSULTA-SINTEGRA", g));
    // FGTS and SUFRAMA sit in groups of their own, outside g. DEF-SITUACAO and DEF-DATACONSULTA
    // occur in both, so the group argument is what keeps the two statuses apart.
    if (In(code, {"622", "624", "625"})) {
        w.Data(QStringLiteral("Situação FGTS : ") + w.Html("DEF-SITUACAO", "DEF-FGTS") +
               QStringLiteral(" - Data Validade FGTS : ") + w.Html("DEF-DATAVALIDADE", "DEF-FGTS") +
               QStringLiteral(" - Data Consulta FGTS : ") + w.Html("DEF-DATACONSULTA", "DEF-FGTS"));
        w.Data(QStringLiteral("Inscrição SUFRAMA : ") + w.Html("DEF-INSCRICAOSUFRAMA", "DEF-SUFRAMA") +
               QStringLiteral(" - Situação SUFRAMA : ") + w.Html("DEF-SITUACAO", "DEF-SUFRAMA") +
               QStringLiteral(" - Data Validade SUFRAMA : ") + w.Html("DEF-VALIDADECADASTRAL", "DEF-SUFRAMA") +
               QStringLiteral(" - Data Consulta SUFRAMA : ") + w.Html("DEF-DATACONSULTA", "DEF-SUFRAMA"));
    }
    w.Data(QStringLiteral("Natureza Jurídica : ") + w.Html("DEF-NATUREZA-JURIDICA", g) + QStringLiteral(" - Segmento : ") +
           w.Html("DEF-SEGMENTO", g));
    if (!basic) {
        // MoneyText turns "_" into "0,00", so a capital missing from the answer prints as zero. It
        // raises ScpcError for a number it cannot read, and nothing in this file catches that, so
        // the report would stop at this line.
        w.Data(QStringLiteral("Capital Inicial : ") + w.Escape(MoneyText(w.Value("DEF-CAPITAL-INICIAL", g))) +
               QStringLiteral(" - Data Registro : ") + w.Html("DEF-DATA-REGISTRO", g) + QStringLiteral(" - Órgão : ") +
               w.Html("DEF-ORGAO", g));
        // This line's literal has an acute accent where the others have a blank.
        w.Data(QStringLiteral("Capital Atual : ") + w.Escape(MoneyText(w.Value("DEF-CAPITAL-ATUAL", g))) +
               QStringLiteral(" - Data Alteração Capital : ") + w.Html("DEF-DATA-ALTERACAO-CAPITAL", g) +
               QStringLiteral("´- Órgão Atual : ") + w.Html("DEF-ORGAO-ATUAL", g));
        w.Data(QStringLiteral("Quantidade de Filiais : ") + w.Html("DEF-QUANTIDADE-FILIAIS", g));
    } else {
        // The basic layout has a single activity in DEF-RAMO-ATIVIDADE, where the full one splits
        // it into primary, secondary and further activities.
        w.Data(QStringLiteral("Ramo de Atividade - CNAE : ") + w.Html("DEF-CNAE", "DEF-RAMO-ATIVIDADE") +
               QStringLiteral(" - ") + w.Html("DEF-ATIVIDADE", "DEF-RAMO-ATIVIDADE"));
    }
    if (!basic) {
        // Primary and secondary activity share the element names DEF-CNAE and DEF-ATIVIDADE and
        // differ in their group alone. SetCompanyRecordValues stores the primary one.
        w.Data(QStringLiteral("Ramo de Atividade Primário - CNAE : ") + w.Html("DEF-CNAE", "DEF-RAMO-ATIVIDADE-PRIMARIO") +
               QStringLiteral(" - ") + w.Html("DEF-ATIVIDADE", "DEF-RAMO-ATIVIDADE-PRIMARIO"));
        w.Data(QStringLiteral("Ramo de Atividade Secundário - CNAE : ") +
               w.Html("DEF-CNAE", "DEF-RAMO-ATIVIDADE-SECUNDARIO") + QStringLiteral(" - ") +
               w.Html("DEF-ATIVIDADE", "DEF-RAMO-ATIVIDADE-SECUNDARIO"));
        w.Line(QStringLiteral("<br>"));
        w.Title(QStringLiteral("Demais Ramos de Atividade - CNAE"));
        // Labels and element names are matched by position, so a column added to one list needs
        // its partner at the same place in the other.
        w.Rows("DEF-DEMAIS-RAMOS-ATIVIDADE", {"Ramo de Atividade", "CNAE"}, {"DEF-ATIVIDADE", "DEF-CNAE"});
        // The heading depends on the value, so a company without this element gets neither the
        // title nor an empty line.
        if (w.Value("DEF-FILIAIS", g) != NotFound) {
            w.Line(QStringLiteral("<br>"));
            w.Title(QStringLiteral("Filiais"));
            w.Data(w.Html("DEF-FILIAIS", g));
        }
    }
    w.Rule();
}

// The basic codes read plain names such as DEF-CIDADE inside DEF-LOCALIZACAO-BASICO. The others
// read names ending in "-MATRIZ", which are looked up without a group.
void WriteLocation(XmlReportWriter& w) {
    if (BasicIdentification(w.Code())) {
        const QString l = QStringLiteral("DEF-LOCALIZACAO-BASICO");
        w.Title(QStringLiteral("Localização"));
        w.Data(QStringLiteral("Endereço : ") + w.Html("DEF-LOGRADOURO", l) + Complement(w, "DEF-COMPLEMENTO", l) +
               QStringLiteral(" - ") + w.Html("DEF-BAIRRO", l));
        w.Data(w.Html("DEF-CIDADE", l) + QStringLiteral("-") + w.Html("DEF-UF", l) + QStringLiteral(" - CEP : ") +
               w.Html("DEF-CEP", l));
    } else {
        w.Title(QStringLiteral("Localização Matriz"));
        // The empty group passed to Complement makes it search without a group, in line with the
        // other "-MATRIZ" look-ups here.
        w.Data(QStringLiteral("Endereço : ") + w.Html("DEF-ENDERECO-MATRIZ") +
               Complement(w, "DEF-COMPLEMENTO-MATRIZ", QString()) + QStringLiteral(" - ") + w.Html("DEF-BAIRRO-MATRIZ"));
        w.Data(w.Html("DEF-CIDADE-MATRIZ") + QStringLiteral("-") + w.Html("DEF-UF-MATRIZ") + QStringLiteral(" - CEP : ") +
               w.Html("DEF-CEP-MATRIZ") + QStringLiteral(" - Código IBGE : ") + w.Html("DEF-CODIGO-IBGE-MATRIZ"));
        // The telephone group is written whole, field by field, and exists in this layout only;
        // the basic branch prints no telephone.
        w.Fields("DEF-TELEFONE-MATRIZ");
    }
    w.Rule();
}

// "Nada Consta" when the group's key element is missing and its message is missing or empty.
bool NothingOnRecord(const XmlReportWriter& w, const QString& key, const QString& group) {
    const QString message = w.Value("DEF-MENSAGEM", group);
    // Both conditions must hold. With the key missing but a message such as "X" present, the
    // result is false, and the caller prints the group's fields so that the message is not lost.
    return w.Value(key, group) == NotFound && (message == NotFound || message.isEmpty());
}

// Each section here depends on an echoed switch, on the code, or on both. The codes can add a
// section whose switch is off, and 624 can suppress one whose switch is on.
void WriteOptionalBlocks(XmlReportWriter& w) {
    const QString& code = w.Code();
    if (SwitchOn(w, "S-DEF-ANVISA")) {
        w.Title(QStringLiteral("Cadastro na ANVISA"));
        if (NothingOnRecord(w, "DEF-RESP-LEGAL", "DEF-ANVISA"))
            w.NadaConsta();
        else
            w.Fields("DEF-ANVISA");
        w.Rule();
    }
    if (SwitchOn(w, "S-DEF-EMPR-MESMO-ENDERECO")) {
        const QString g = QStringLiteral("DEF-EMPRESAS-SITUADA-NO-MESMO-ENDERECO");
        w.Title(QStringLiteral("Empresas situadas no mesmo Endereço"));
        // The CNPJ serves as the key, looked up inside the group because the same element name is
        // used elsewhere in the answer, as for the company's own number.
        if (NothingOnRecord(w, "DEF-CNPJ", g))
            w.NadaConsta();
        else
            w.Fields(g);
        w.Rule();
    }
    // 621 and 628 include the presumed revenue and the credit limit in the product itself, so
    // their switches need not be set.
    const bool creditProducts = In(code, {"621", "628"});
    if (SwitchOn(w, "S-DEF-FAT-PRESUMIDO") || creditProducts) {
        const QString g = QStringLiteral("DEF-FATURAMENTO-PRESUMIDO");
        w.Title(QStringLiteral("Faturamento Presumido"));
        if (w.Value("DEF-FAIXA", g) != NotFound) {
            w.Line(QStringLiteral("<font color=navy size=2>Faixa : ") + w.Html("DEF-FAIXA") + QStringLiteral(" - </font>"));
            w.Data(QStringLiteral("Faturamento Anual (R$) : ") + w.Escape(MoneyText(w.Value("DEF-FATURAMENTO-ANUAL"))));
            w.Line(QStringLiteral("<br>"));
            w.Line(QStringLiteral("<font color=black size=2>") + w.Html("DEF-MENSAGEM", g) + QStringLiteral("</font><br>"));
        } else {
            w.NaoInformado();
        }
        w.Rule();
    }
    // The brackets matter: 624 is excluded whatever its switch says, while for the other codes
    // either the switch or the product is enough.
    if ((SwitchOn(w, "S-DEF-LIMITE-CREDITO") || creditProducts) && code != u"624") {
        const QString g = QStringLiteral("DEF-LIMITE-CREDITO");
        w.Title(QStringLiteral("Limite de Crédito"));
        // Within this group DEF-SCORE holds the limit as an amount. The risk score printed in the
        // head section has the same element name but comes from DEF-SCORE-PJ.
        const QString limit = w.Value("DEF-SCORE", g);
        // Checked before formatting, because MoneyText would turn a missing limit into "0,00",
        // which reads as a limit of zero.
        if (limit != NotFound) {
            w.Data(QStringLiteral("Valor (R$) : ") + w.Escape(MoneyText(limit)));
            w.Data(w.Html("DEF-TEXTO", g));
            w.Line(QStringLiteral("<br>"));
            w.Line(QStringLiteral("<font color=black size=2>IMPORTANTE</font><br>"));
            w.Line(QStringLiteral("<font color=black size=2>A definição do valor do limite de crédito efetivamente "
                                  "concedido é de total responsabilidade</font><br>"));
            w.Line(QStringLiteral("<font color=black size=2>da empresa cedente e deve estar alinhado a sua política "
                                  "interna de concessão de crédito.</font><br>"));
        } else {
            w.NaoInformado();
        }
        w.Rule();
    }

    const bool extended = ExtendedLists(code);
    // This switch takes precedence: when it and S-DEF-QUADRO-SOCIAL are both "S", the partners are
    // printed once, from DEF-SOCIOS. The other branch reads the group DEF-SOCIO instead, while the
    // administrators come from the same group in both.
    if (SwitchOn(w, "S-DEF-QUADRO-COMRESTRICAO")) {
        w.Title(QStringLiteral("Sócios e Acionistas"));
        w.Fields("DEF-SOCIOS");
        w.Rule();
        w.Title(QStringLiteral("Administradores"));
        w.Fields("DEF-ADMINISTRADORES");
        w.Rule();
    } else if (SwitchOn(w, "S-DEF-QUADRO-SOCIAL") || extended) {
        w.Title(QStringLiteral("Sócios e Acionistas"));
        // Six labels face six element names by position. Unlike the Fields call above, this prints
        // just the chosen fields, in this order.
        w.Lines("DEF-SOCIO",
                {"Nome da Empresa", "CPF/CNPJ", "Situação Documento", "Participação (%)", "Data de Entrada",
                 "Assina pela Empresa"},
                {"DEF-NOME-EMPRESA", "DEF-CPF-CNPJ", "DEF-SITUACAO-DOCUMENTO", "DEF-PARTICIPACAO", "DEF-DATA-ENTRADA",
                 "DEF-ASSINA-EMPRESA"});
        w.Rule();
        w.Title(QStringLiteral("Administradores"));
        w.Fields("DEF-ADMINISTRADORES");
        w.Rule();
    }

    // Either of the two switches opens this section, and both give the same output. The extended
    // codes get it without a switch.
    if (SwitchOn(w, "S-DEF-PARTICIPACOES") || SwitchOn(w, "S-DEF-PART-COMRESTRICAO") || extended) {
        w.Title(QStringLiteral("Participações Outras Empresas"));
        w.Fields("DEF-PARTICIPACOES-EMPRESAS-CONSULTADAS");
        w.Rule();
        // When 624 has one of the switches on, it gets the company's own participations but not
        // those of its partners and administrators.
        if (code != u"624") {
            w.Title(QStringLiteral("Participações Sócios Adm. Outras Empresas"));
            w.Fields("DEF-PARTICIPACOES-SOCIOS-ADM-OUTRAS-EMPRESAS");
            w.Rule();
        }
    }
}

// Title, content and closing rule stay together here. There is no presence check, so the title and
// the rule are written even for a group the answer does not have.
void FieldsBlock(XmlReportWriter& w, const QString& title, const QString& group) {
    w.Title(title);
    w.Fields(group);
    w.Rule();
}

// For 624 everything except the cheque history at the end is skipped, so its report can finish
// without a line from this function.
void WriteConsultationsAndRestrictions(XmlReportWriter& w) {
    const QString& code = w.Code();
    if (code != u"624") {
        const QString c = QStringLiteral("DEF-CONSULTAS");
        w.Title(QStringLiteral("Consultas"));
        w.Data(QStringLiteral("Quantidade : ") + w.Html("DEF-QUANTIDADE-TOTAL", c) + QStringLiteral(" - ") +
               QStringLiteral("Período : ") + w.Html("DEF-PERIODO-INICIAL", c) + QStringLiteral(" até : ") +
               w.Html("DEF-PERIODO-FINAL", c));
        w.SubHeading(QStringLiteral("Consultas Mês"), true);
        // This table and the next read the same group c with different columns: month and quantity
        // here, date, name and CNPJ there. The element names are what separates the two kinds of
        // entry.
        w.Rows(c, {"Mês/Ano", "Quantidade"}, {"DEF-MES-ANO", "DEF-QUANTIDADE"});
        w.SubHeading(QStringLiteral("Últimas Consultas"), true);
        w.Rows(c, {"Data", "Razão Social", "CNPJ"}, {"DEF-DATA", "DEF-RAZAO-SOCIAL", "DEF-CNPJ"});
        w.Rule();

        FieldsBlock(w, QStringLiteral("Pendências e Restrições Financeiras"), "DEF-PENDENCIAS-RESTRICOES");
        FieldsBlock(w, QStringLiteral("Cheques sem Fundos"), "DEF-CHEQUES-SEM-FUNDO");
        FieldsBlock(w, QStringLiteral("Cheques Sustados Motivo 21"), "DEF-CHEQUES-SUSTADOS");
        FieldsBlock(w, QStringLiteral("Cheques Devolvidos Informados Pelo Usuário"),
                    "DEF-CHEQUES-DEVOLVIDOS-INFORMADOS-USUARIO");
        FieldsBlock(w, QStringLiteral("Protestos"), "DEF-PROTESTOS");
        // Just the codes in ExtendedLists get these two blocks; no switch can add them for another
        // code.
        if (ExtendedLists(code)) {
            FieldsBlock(w, QStringLiteral("Ações Cíveis"), "DEF-ACOES-CIVEIS");
            FieldsBlock(w, QStringLiteral("Falências e Recuperações Judicial"), "DEF-FALENCIAS-RECUPERACAO-JUDICIAL");
        }
    }
    // Placed outside the 624 test on purpose of layout: the switch alone decides, so 624 can have
    // these three blocks too.
    if (SwitchOn(w, "S-DEF-CHEQUE")) {
        FieldsBlock(w, QStringLiteral("Histórico Cheque"), "DEF-HISTORICO-CHEQUE-INFORMADOS");
        FieldsBlock(w, QStringLiteral("Conta Corrente"), "DEF-HISTORICO-CONTA-CORRENTES");
        FieldsBlock(w, QStringLiteral("Agência Bancária"), "DEF-ENDERECO-TELEFONES-AGENCIA-BANCARIA");
    }
}

} // namespace

// The calls follow the order on the page. The functions pass nothing to each other and share only
// the writer, so each works out its code-dependent choices again. If one raises ScpcError, the
// sections before it have already been written to w.
void WriteCompanyReport(XmlReportWriter& w) {
    WriteHeadSections(w);
    WriteIdentification(w);
    WriteLocation(w);
    WriteOptionalBlocks(w);
    WriteConsultationsAndRestrictions(w);
}

// Fills the consultation record from the same answer without writing to the page. It picks groups
// by the same helpers as the report, so the stored name and address match the printed ones; a
// change of element names in WriteIdentification or WriteLocation has to be repeated here.
void SetCompanyRecordValues(const XmlReportWriter& w, ConsultationRecord& r) {
    const bool basic = BasicIdentification(w.Code());
    const QString g = IdentificationGroup(w.Code());
    const QString l = QStringLiteral("DEF-LOCALIZACAO-BASICO");
    r.str_cad_nome = RecordText(w.Value("DEF-RAZAO-SOCIAL", g), 50, false);
    r.str_cad_fantasia = RecordText(w.Value("DEF-NOME-FANTASIA", g), 50, false);
    // Takes the street line alone. The complement that WriteLocation adds to the printed address
    // is not stored.
    r.str_cad_endereco = RecordText(basic ? w.Value("DEF-LOGRADOURO", l) : w.Value("DEF-ENDERECO-MATRIZ"), 50, false);
    r.str_cad_bairro = RecordText(basic ? w.Value("DEF-BAIRRO", l) : w.Value("DEF-BAIRRO-MATRIZ"), 25, false);
    r.str_cad_cidade = RecordText(basic ? w.Value("DEF-CIDADE", l) : w.Value("DEF-CIDADE-MATRIZ"), 25, false);
    // Stored as Value returns it, without the RecordText step used for the fields above.
    r.str_cad_cep = basic ? w.Value("DEF-CEP", l) : w.Value("DEF-CEP-MATRIZ");
    r.str_cad_inscrestadual = RemoverZerosEsquerda(w.Value("DEF-INSCRICAO-ESTADUAL", g));
    r.str_cad_cnae = basic ? w.Value("DEF-CNAE", "DEF-RAMO-ATIVIDADE") : w.Value("DEF-CNAE", "DEF-RAMO-ATIVIDADE-PRIMARIO");
    const QString founded = w.Value("DEF-DATA-FUNDACAO", g);
    // Without a founding date both fields keep what the record held before the call, so "_" is not
    // stored as a date. With one, the same text goes into both.
    if (founded != NotFound) {
        r.str_cad_nascimento = founded;
        r.str_cad_ini_atividades = founded;
    }
}

} // namespace scpc
