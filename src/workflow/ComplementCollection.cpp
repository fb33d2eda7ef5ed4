/*
 * Decides whether a consultation type needs extra values, asks the operator for them in the
 * complement window and brings them back. CollectComplement turns the chosen type's flags into a
 * token string and sends it, with any cheque data from the host, to the window.
 * DriveComplementWindow lays the customer's known values down first and the cheque data over them,
 * and copies the fields back after the operator accepts. The same token table serves the decision
 * to ask and the request itself.
 */
#include "workflow/ComplementCollection.h"

#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"
#include "workflow/ConsultationRun.h"

namespace scpc {

namespace {

using Flag = bool QueryType::*;

// Pairs a flag, held as a pointer to a QueryType member, with the text it adds to the request. A
// new group needs one row here, and NeedsComplement and BuildComplementRequest both pick it up.
struct Token {
    Flag flag;
    const char16_t* text;
};

// In the window's order; note the crossing of the 18- and 12-month score flags.
const Token kTokens[] = {
    {&QueryType::STR_EXIBIR_DADOS_CHEQUE, u";DadosCheque-0257"},
    {&QueryType::STR_EXIBIR_VALOR, u";Valor-0060"},
    {&QueryType::STR_EXIBIR_CEP, u";CEP-0060"},
    {&QueryType::STR_EXIBIR_FONE, u";Fone-0060"},
    {&QueryType::STR_EXIBIR_EMAIL, u";e-Mail-0060"},
    {&QueryType::STR_EXIBIR_DATA_NASCIMENTO, u";Nascimento-0060"},
    {&QueryType::STR_EXIBIR_RAZAO_SOCIAL, u";Razão-0060"},
    {&QueryType::STR_EXIBIR_NOMECLIENTE, u";Nome-0060"},
    {&QueryType::STR_EXIBIR_SCORE_0_SEMSCORE, u";Score0-0060"},
    {&QueryType::STR_EXIBIR_SCORE_1_6MESES, u";Score1-0060"},
    {&QueryType::STR_EXIBIR_SCORE_2_18MESES, u";Score2-0060"},
    {&QueryType::STR_EXIBIR_SCORE_1_12MESESCH, u";Score3-0060"},
    {&QueryType::STR_EXIBIR_QUADROSOCIAL, u";X_QuadroSocial"},
    {&QueryType::STR_EXIBIR_QUADROSOCIALRESTR, u";XR_QuadroSocialRestr"},
    {&QueryType::STR_EXIBIR_PARTICIPACAO, u";X_Participação"},
    {&QueryType::STR_EXIBIR_PARTICIPACAORESTR, u";XR_ParticipaçãoRestr"},
    {&QueryType::STR_EXIBIR_DECISAO, u";X_Decisão"},
    {&QueryType::STR_EXIBIR_FATURAMENTOPRESUM, u";X_Faturamento"},
    {&QueryType::STR_EXIBIR_LINHADECREDITO, u";X_LinhaCrédito"},
    {&QueryType::STR_EXIBIR_ANVISA, u";X_Anvisa"},
    {&QueryType::STR_EXIBIR_EMPRESAMESMOEND, u";X_MesmoEndereço"},
    {&QueryType::STR_EXIBIR_FOLHADECHEQUE, u";X_FolhaCheque"},
};

// Takes the text before the first ";" and drops it with its ";". Without a ";" the field is empty and
// the rest stays as it was.
QString TakeField(QString& rest) {
    const qsizetype at = rest.indexOf(u';');
    if (at < 0)
        return {};
    const QString field = rest.left(at);
    // Removing at + 1 characters takes the separator too: "018;001;1234" yields "018" and leaves
    // "001;1234" for the next call.
    rest.remove(0, at + 1);
    return field;
}

// "#0.00" with the decimal comma, no thousands separator.
QString AmountText(double value) {
    return QString::number(value, 'f', 2).replace(u'.', FormatSettings::brazil().decimalSeparator);
}

} // namespace

// The RG flag is tested apart because it has no token: a type with that flag alone needs the
// complement step, yet its request text is empty.
bool NeedsComplement(const QueryType& type) {
    if (type.STR_EXIBIR_RG)
        return true;
    for (const Token& token : kTokens)
        if (type.*token.flag)
            return true;
    return false;
}

QString BuildComplementRequest(const QueryType& type) {
    QString request;
    for (const Token& token : kTokens)
        if (type.*token.flag)
            request += QString::fromUtf16(token.text);
    return request;
}

int ScoreOptionOf(const QString& item) {
    if (item.isEmpty())
        return -1;
    bool ok = false;
    // "3. Score com 18 meses" is cut at its first dot to "3" and gives 3. Text without a leading
    // number fails the conversion.
    const int option = item.section(u'.', 0, 0).trimmed().toInt(&ok);
    // The window's items always start with their number; anything else counts as no option offered.
    return ok ? option : -1;
}

// The fields are taken strictly in the host's order, since each TakeField call shortens the same
// rest.
void ApplyChequeData(const QString& chequeData, ComplementFields& fields) {
    QString rest = chequeData;
    fields.eComp = TakeField(rest);
    fields.eBanco = TakeField(rest);
    // The compensation code and the blank bank are already stored here; the later fields keep the
    // values they came in with, and the amount is not examined.
    if (fields.eBanco.trimmed().isEmpty())
        return;
    fields.eAgencia = TakeField(rest);
    fields.eDV = TakeField(rest);
    fields.eC1 = TakeField(rest);
    fields.eConta = TakeField(rest);
    fields.eC2 = TakeField(rest);
    fields.eCheque = TakeField(rest);
    fields.eC3 = TakeField(rest);
    const QString amount = TakeField(rest);
    try {
        // Parsing and formatting again gives the window two decimals whatever the host sent: "150"
        // becomes "150,00".
        fields.eValor = AmountText(StrToFloat(amount));
    } catch (const ScpcError&) {
        throw ScpcError(QStringLiteral("O valor do cheque recebido do sistema não é um número válido: '%1'. "
                                       "Esperado: os dados do cheque separados por \";\", com o valor "
                                       "no décimo campo (exemplo: 150,00).")
                            .arg(amount));
    }
    // The date comes last and needs no ";" after it, so whatever is left belongs to it.
    fields.eData = rest;
}

// eComp, eDV, eC1 and the bank's description have no counterpart here and stay behind. Groups that
// were not shown are copied as well, so an empty eCEP replaces a postcode that data already held.
void CopyComplementFields(const ComplementFields& fields, ComplementData& data) {
    data.Banco = fields.eBanco;
    data.Agencia = fields.eAgencia;
    data.Conta = fields.eConta;
    data.C2 = fields.eC2;
    data.Cheque = fields.eCheque;
    data.C3 = fields.eC3;
    data.Quantidade = fields.eQuantidade;
    data.DataCheque = fields.eData;
    data.Valor = fields.eValor;
    data.CEP = fields.eCEP;
    data.DDD = fields.eDDD;
    data.Fone = fields.eFone;
    data.Email = fields.eEmail;
    data.Nascimento = fields.eNascimento;
    data.Razao = fields.eRazao;
    data.ScoreOption = ScoreOptionOf(fields.cbScore);
    data.QuadroSocial = fields.swQuadroSocial;
    data.QuadroSocialRestr = fields.swQuadroSocialRestr;
    data.Participacao = fields.swParticipacao;
    data.ParticipacaoRestr = fields.swParticipacaoRestr;
    data.Decisao = fields.swDecisao;
    data.Faturamento = fields.swFaturamento;
    data.LinhaCredito = fields.swLinhaCredito;
    data.Anvisa = fields.swAnvisa;
    data.MesmoEndereco = fields.swMesmoEndereco;
    data.FolhaCheque = fields.swFolhaCheque;
}

ComplementFields StartingFields(const QString& wOpcoes, const ComplementData& known) {
    ComplementFields fields;
    // A group is shown exactly when its type flag put its token into the request.
    const auto shows = [&wOpcoes](const char16_t* token) { return wOpcoes.contains(QString::fromUtf16(token)); };
    // The tokens are matched by their beginning, without the "-0060" ending. Changing the start of
    // a token in kTokens would silently stop this prefill.
    if (shows(u";CEP"))
        fields.eCEP = known.CEP;
    if (shows(u";Fone")) {
        fields.eDDD = known.DDD;
        fields.eFone = known.Fone;
    }
    if (shows(u";e-Mail"))
        fields.eEmail = known.Email;
    if (shows(u";Nascimento"))
        fields.eNascimento = known.Nascimento;
    // Company name and person's name share one field, so either token brings it in.
    if (shows(u";Razão") || shows(u";Nome"))
        fields.eRazao = known.Razao;
    return fields;
}

// Reads data for the starting values and writes to it after acceptance, so an exception or a
// return before that leaves it as it was.
bool DriveComplementWindow(ComplementWindow& window, const ComplementWindowRequest& request, ComplementData& data) {
    ComplementFields fields = StartingFields(request.wOpcoes, data);
    const bool hasChequeData = !request.ChequeData.isEmpty();
    if (hasChequeData)
        ApplyChequeData(request.ChequeData, fields);
    window.SetFields(fields);
    // Has to follow SetFields, because the leave action works on the bank code that is in the
    // window by then.
    if (hasChequeData)
        window.eBancoExit();
    if (!window.Execute())
        return false;
    // The fields are read from the window again, since the local copy holds the values from before
    // the operator's changes.
    CopyComplementFields(window.Fields(), data);
    return true;
}

bool CollectComplement(QObject* owner, ConsultationRun& run) {
    ComplementWindowRequest request;
    request.wOpcoes = BuildComplementRequest(run.QueryTypes.Current());
    request.BancoLogado = run.Launch().DatabaseName;
    // In result mode the seventh argument is a consultation number, never cheque data.
    if (!run.IsResultMode())
        request.ChequeData = run.Launch().ModeData;
    if (RunComplementWindow(owner, request, run.Complement))
        return true;
    // Only CurrentMode changes. The launch context still holds the host's cheque data, so a later
    // complement window in this run is given it again.
    if (run.IsChequeMode())
        run.CurrentMode = QStringLiteral("Consulta");
    return false;
}

} // namespace scpc
