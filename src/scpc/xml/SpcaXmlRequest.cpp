/*
 * Builds the request text for the bureau by joining strings, with no XML library involved.
 * BuildSpcaXmlRequest writes the member's credentials and the consultation code, then either the
 * short person form or the general form with its optional fields and product flags. Values pass
 * through Element, which escapes them by way of Text, while tags and fixed values are written
 * literally. SpcaXmlRequestParaGravar runs the same builder on a copy with the password replaced.
 * Nothing is shared between calls except constants.
 */
#include "scpc/xml/SpcaXmlRequest.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"

namespace scpc {

namespace {

// These are the character ranges of XML 1.0: tab, line feed and carriage return are the only
// characters accepted below 0x20, and the gaps leave out the surrogates 0xD800 to 0xDFFF as well
// as 0xFFFE and 0xFFFF.
bool AllowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A value goes between two tags as text: "&", "<" and ">" become references (an "&" in a company name
// would otherwise break the whole document) and characters XML 1.0 cannot hold are dropped, since no
// parser on the other side would accept them.
QString Text(const QString& value) {
    QString out;
    out.reserve(value.size());
    // The loop runs over whole code points. Over QChar units, a character above 0xFFFF would
    // arrive as two surrogates, and AllowedInXml refuses both, so it would vanish from the value.
    for (const char32_t c : value.toUcs4()) {
        switch (c) {
        case U'&':
            out += QStringLiteral("&amp;");
            break;
        case U'<':
            out += QStringLiteral("&lt;");
            break;
        case U'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            if (AllowedInXml(c))
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// Only the value is escaped; name goes in as given and must already be a valid XML name. An empty
// value still yields an opening and a closing tag, so callers that want a field left out must test
// for that themselves.
QString Element(const QString& indent, const QString& name, const QString& value) {
    return indent + u'<' + name + u'>' + Text(value) + QStringLiteral("</") + name + u'>';
}

QString YesNo(bool value) {
    return value ? QStringLiteral("S") : QStringLiteral("N");
}

const QString kField = QStringLiteral("      ");
const QString kProductField = QStringLiteral("         ");

} // namespace

QString BuildSpcaXmlRequest(const SpcaXmlRequestInput& input) {
    const ComplementData& c = input.Complement;

    QString xml = QStringLiteral("<SPCA-XML>");
    xml += QStringLiteral("  <VERSAO>20090415</VERSAO>");
    xml += QStringLiteral("    <SOLICITACAO>");
    xml += Element(kField, QStringLiteral("S-CODIGO"), input.MemberCode);
    xml += Element(kField, QStringLiteral("S-SENHA"), input.XmlPassword);
    xml += Element(kField, QStringLiteral("S-CONSULTA"), input.ConsultationCode);

    // The person form and the general form share only the three fields above. An inexact code
    // falls through to the general form without any error.
    if (input.ConsultationCode == kPersonRequestCode) {
        xml += kField + QStringLiteral("<S-SOLICITANTE/>");
        // The person form always names the document S-CPF, whatever kind was chosen.
        xml += Element(kField, QStringLiteral("S-CPF"), input.DocumentText);
        // The complement's flags are reused under other names here: QuadroSocial asks for the
        // basic record, QuadroSocialRestr for the complete one, Faturamento for location and
        // LinhaCredito for qualification. WritePersonReport looks up S-CADASTRO-BASICO,
        // S-LOCALIZACAO and S-QUALIFICACAO in the answer to choose its sections.
        xml += Element(kField, QStringLiteral("S-CADASTRO-BASICO"), YesNo(c.QuadroSocial));
        xml += Element(kField, QStringLiteral("S-CADASTRO-COMPLETO"), YesNo(c.QuadroSocialRestr));
        xml += Element(kField, QStringLiteral("S-LOCALIZACAO"), YesNo(c.Faturamento));
        xml += Element(kField, QStringLiteral("S-QUALIFICACAO"), YesNo(c.LinhaCredito));
        xml += kField + QStringLiteral("<S-NUMERO-RESPOSTA>0</S-NUMERO-RESPOSTA>");
    } else {
        // In this form an empty optional field is left out altogether instead of being sent as an
        // empty element.
        if (!c.Razao.isEmpty())
            xml += Element(kField, QStringLiteral("S-NOME"), c.Razao);
        if (!c.Nascimento.isEmpty()) {
            // Read before anything is sent: a bad date raises and no request leaves.
            const QDate birth = StrToDate(c.Nascimento);
            // Eight digits with no separators: 5 March 1980 goes out as "05031980".
            xml += Element(kField, QStringLiteral("S-NASCIMENTO"), birth.toString(QStringLiteral("ddMMyyyy")));
        }
        xml += Element(kField, input.DocumentIsCpf ? QStringLiteral("S-CPF") : QStringLiteral("S-CNPJ"),
                       input.DocumentText);
        if (!c.Banco.isEmpty())
            xml += Element(kField, QStringLiteral("S-BANCO"), c.Banco);
        if (!c.Agencia.isEmpty())
            xml += Element(kField, QStringLiteral("S-AGENCIA"), c.Agencia);
        if (!c.Conta.isEmpty())
            xml += Element(kField, QStringLiteral("S-CONTA-CORRENTE"), c.Conta);
        if (!c.C2.isEmpty())
            xml += Element(kField, QStringLiteral("S-CONTA-DIGITO"), c.C2);
        if (!c.Cheque.isEmpty()) {
            xml += Element(kField, QStringLiteral("S-CHEQUE"), c.Cheque);
            // The origin is a fixed value that accompanies a cheque number. The check digit and
            // the quantity below have tests of their own and do not depend on the number being
            // filled in.
            xml += kField + QStringLiteral("<S-CHEQUE-ORIGEM>D</S-CHEQUE-ORIGEM>");
        }
        if (!c.C3.isEmpty())
            xml += Element(kField, QStringLiteral("S-CHEQUE-DIGITO"), c.C3);
        if (!c.Quantidade.isEmpty())
            xml += Element(kField, QStringLiteral("S-CHEQUE-QTDE"), c.Quantidade);
        if (!c.DDD.isEmpty()) {
            // The phone goes with its area code, even when it is empty itself.
            xml += Element(kField, QStringLiteral("S-DDD-1"), c.DDD);
            xml += Element(kField, QStringLiteral("S-TELEFONE-1"), c.Fone);
        }
        // Unlike the fields above, the product block is written in full each time, with an
        // explicit "S" or "N" for each product.
        xml += kField + QStringLiteral("<S-DEFINE-PRODUTO>");
        xml += Element(kProductField, QStringLiteral("S-DEF-QUADRO-SOCIAL"), YesNo(c.QuadroSocial));
        xml += Element(kProductField, QStringLiteral("S-DEF-QUADRO-COMRESTRICAO"), YesNo(c.QuadroSocialRestr));
        xml += Element(kProductField, QStringLiteral("S-DEF-PARTICIPACOES"), YesNo(c.Participacao));
        xml += Element(kProductField, QStringLiteral("S-DEF-PART-COMRESTRICAO"), YesNo(c.ParticipacaoRestr));
        xml += Element(kProductField, QStringLiteral("S-DEF-DECISAO"), YesNo(c.Decisao));
        xml += Element(kProductField, QStringLiteral("S-DEF-FAT-PRESUMIDO"), YesNo(c.Faturamento));
        xml += Element(kProductField, QStringLiteral("S-DEF-LIMITE-CREDITO"), YesNo(c.LinhaCredito));
        xml += Element(kProductField, QStringLiteral("S-DEF-ANVISA"), YesNo(c.Anvisa));
        xml += Element(kProductField, QStringLiteral("S-DEF-EMPR-MESMO-ENDERECO"), YesNo(c.MesmoEndereco));
        xml += Element(kProductField, QStringLiteral("S-DEF-CHEQUE"), YesNo(c.FolhaCheque));
        // No field of the input controls these six products, so they go out as "N" in each request
        // of this form.
        for (const char* name : {"S-DEF-SCORE-EMPRESARIAL", "S-DEF-CADASTRO-BASICO", "S-DEF-CADASTRO-COMPLETO",
                                 "S-DEF-RESTRITIVO-BASICO", "S-DEF-RESTRITIVO-COMPLETO", "S-DEF-COMPORTAMENTO"})
            xml += Element(kProductField, QString::fromLatin1(name), QStringLiteral("N"));
        xml += kField + QStringLiteral("</S-DEFINE-PRODUTO>");
    }

    xml += QStringLiteral("   </SOLICITACAO>");
    xml += QStringLiteral("</SPCA-XML>");
    return xml;
}

// Masking a copy leaves the caller's input intact, and using the same builder keeps the stored
// text in step with the one sent. A birth date that cannot be read raises here too.
QString SpcaXmlRequestParaGravar(const SpcaXmlRequestInput& input) {
    SpcaXmlRequestInput masked = input;
    masked.XmlPassword = kSenhaMascarada;
    return BuildSpcaXmlRequest(masked);
}

} // namespace scpc
