/*
 * Lists the query types kept in tbl_tarifa_consulta_scpc and updates their default flag and
 * tariffs. Listing runs one select, turns each record into a QueryType and settles the order again
 * in memory. The updates fill the named parameters of a fixed statement, with the numeric code
 * first turned into the text key the table uses. Each call opens a connection of its own and lets
 * it go at the end, so calls share neither connection nor transaction. Nothing is caught here: a
 * failure to connect or to run a statement goes straight to the caller.
 */
#include "dao/DAO.Catalogue.h"

#include "controller/Controller.Tools.h"
#include "dao/DAO.Connection.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QSqlRecord>
#include <algorithm>

namespace scpc {

namespace {

// Has to name every column readQueryType asks for, since a column missing here makes the first
// record raise ScpcError. Excluded and unmarked rows are dropped by the where clause, and no later
// step filters them. The joined description is null when either of its parts is null, as SQL
// concatenation works, and is then read as an empty text.
const QString kListStatement =
    QStringList{
        QStringLiteral("select t.str_codigo_scpc, "),
        QStringLiteral("       t.str_descricao, "),
        QStringLiteral("       t.str_codigo_scpc || ' - ' || t.str_descricao as Str_DescricaoCompleta, "),
        QStringLiteral("       t.m_conteudo_consulta, "),
        QStringLiteral("       t.n_tarifa, "),
        QStringLiteral("       t.n_tarifa_adicional, "),
        QStringLiteral("       t.n_tarifa_score, "),
        QStringLiteral("       t.str_fisico_juridico, "),
        QStringLiteral("       t.STR_EXIBIR_DADOS_CHEQUE, "),
        QStringLiteral("       t.STR_EXIBIR_VALOR, "),
        QStringLiteral("       t.STR_EXIBIR_CEP, "),
        QStringLiteral("       t.STR_EXIBIR_FONE, "),
        QStringLiteral("       t.STR_EXIBIR_EMAIL, "),
        QStringLiteral("       t.STR_EXIBIR_DATA_NASCIMENTO, "),
        QStringLiteral("       t.STR_EXIBIR_RG, "),
        QStringLiteral("       t.STR_EXIBIR_RAZAO_SOCIAL, "),
        QStringLiteral("       t.STR_EXIBIR_NOMECLIENTE, "),
        QStringLiteral("       t.STR_EXIBIR_SCORE_0_SEMSCORE, "),
        QStringLiteral("       t.STR_EXIBIR_SCORE_1_6MESES, "),
        QStringLiteral("       t.STR_EXIBIR_SCORE_1_12MESESCH, "),
        QStringLiteral("       t.STR_EXIBIR_SCORE_2_18MESES, "),
        QStringLiteral("       t.STR_EXIBIR_QUADROSOCIAL, "),
        QStringLiteral("       t.STR_EXIBIR_QUADROSOCIALRESTR, "),
        QStringLiteral("       t.STR_EXIBIR_PARTICIPACAO, "),
        QStringLiteral("       t.STR_EXIBIR_PARTICIPACAORESTR, "),
        QStringLiteral("       t.STR_EXIBIR_DECISAO, "),
        QStringLiteral("       t.STR_EXIBIR_FATURAMENTOPRESUM, "),
        QStringLiteral("       t.STR_EXIBIR_LINHADECREDITO, "),
        QStringLiteral("       t.STR_EXIBIR_ANVISA, "),
        QStringLiteral("       t.STR_EXIBIR_EMPRESAMESMOEND, "),
        QStringLiteral("       t.STR_EXIBIR_FOLHADECHEQUE, "),
        QStringLiteral("       t.str_viaxml, "),
        QStringLiteral("       t.str_padrao "),
        QStringLiteral("from tbl_tarifa_consulta_scpc t "),
        QStringLiteral("where (t.str_fisico_juridico = :str_fisico_juridico) "),
        QStringLiteral("  and (t.str_excluido = 'N') "),
        QStringLiteral("  and (t.str_marcado = 'S') "),
        QStringLiteral("order by t.str_padrao desc, t.str_codigo_scpc "),
    }
        .join(u'\n');

// Changes the flag only where person kind and code both match. Nothing in the statement clears the
// flag of another row, so moving the default from one type to another takes one update for each of
// the two.
const QString kSetDefaultStatement =
    QStringList{
        QStringLiteral("update tbl_tarifa_consulta_scpc set "),
        QStringLiteral("  str_padrao = :str_padrao "),
        QStringLiteral("where str_fisico_juridico = :str_fisico_juridico "),
        QStringLiteral("  and str_codigo_scpc = :str_codigo_scpc "),
    }
        .join(u'\n');

// Overwrites the three tariffs together; a caller that wants to change one must pass the current
// values of the other two.
const QString kSetTariffsStatement =
    QStringList{
        QStringLiteral("update tbl_tarifa_consulta_scpc set "),
        QStringLiteral("  n_tarifa = :n_tarifa, "),
        QStringLiteral("  n_tarifa_adicional = :n_tarifa_adicional, "),
        QStringLiteral("  n_tarifa_score = :n_tarifa_score "),
        QStringLiteral("where str_fisico_juridico = :str_fisico_juridico "),
        QStringLiteral("  and str_codigo_scpc = :str_codigo_scpc "),
    }
        .join(u'\n');

// An unknown column name raises ScpcError in RecordText, so a misspelt name cannot pass for a flag
// that is off.
bool flag(const QSqlRecord& record, const QString& name) {
    return FlagIsYes(RecordText(record, name));
}

// Copies one record into a plain value that outlives the connection. The upper-case names find the
// select's mixed-case columns because QSqlRecord compares field names without regard to case. A
// new column must be added both here and in the select.
QueryType readQueryType(const QSqlRecord& r) {
    QueryType t;
    t.str_codigo_scpc = RecordText(r, QStringLiteral("STR_CODIGO_SCPC"));
    t.str_descricao = RecordText(r, QStringLiteral("STR_DESCRICAO"));
    t.Str_DescricaoCompleta = RecordText(r, QStringLiteral("STR_DESCRICAOCOMPLETA"));
    // A text BLOB needs no decoding here: DbConnection::Select has already turned byte values into
    // text.
    t.m_conteudo_consulta = RecordText(r, QStringLiteral("M_CONTEUDO_CONSULTA"));
    // A null tariff converts to 0, so it cannot be told from a tariff that was set to zero; the
    // same holds for the two below.
    t.n_tarifa = RecordColumn(r, QStringLiteral("N_TARIFA")).toDouble();
    t.n_tarifa_adicional = RecordColumn(r, QStringLiteral("N_TARIFA_ADICIONAL")).toDouble();
    t.n_tarifa_score = RecordColumn(r, QStringLiteral("N_TARIFA_SCORE")).toDouble();
    t.str_fisico_juridico = RecordText(r, QStringLiteral("STR_FISICO_JURIDICO"));
    t.STR_EXIBIR_DADOS_CHEQUE = flag(r, QStringLiteral("STR_EXIBIR_DADOS_CHEQUE"));
    t.STR_EXIBIR_VALOR = flag(r, QStringLiteral("STR_EXIBIR_VALOR"));
    t.STR_EXIBIR_CEP = flag(r, QStringLiteral("STR_EXIBIR_CEP"));
    t.STR_EXIBIR_FONE = flag(r, QStringLiteral("STR_EXIBIR_FONE"));
    t.STR_EXIBIR_EMAIL = flag(r, QStringLiteral("STR_EXIBIR_EMAIL"));
    t.STR_EXIBIR_DATA_NASCIMENTO = flag(r, QStringLiteral("STR_EXIBIR_DATA_NASCIMENTO"));
    t.STR_EXIBIR_RG = flag(r, QStringLiteral("STR_EXIBIR_RG"));
    t.STR_EXIBIR_RAZAO_SOCIAL = flag(r, QStringLiteral("STR_EXIBIR_RAZAO_SOCIAL"));
    t.STR_EXIBIR_NOMECLIENTE = flag(r, QStringLiteral("STR_EXIBIR_NOMECLIENTE"));
    t.STR_EXIBIR_SCORE_0_SEMSCORE = flag(r, QStringLiteral("STR_EXIBIR_SCORE_0_SEMSCORE"));
    t.STR_EXIBIR_SCORE_1_6MESES = flag(r, QStringLiteral("STR_EXIBIR_SCORE_1_6MESES"));
    t.STR_EXIBIR_SCORE_1_12MESESCH = flag(r, QStringLiteral("STR_EXIBIR_SCORE_1_12MESESCH"));
    t.STR_EXIBIR_SCORE_2_18MESES = flag(r, QStringLiteral("STR_EXIBIR_SCORE_2_18MESES"));
    t.STR_EXIBIR_QUADROSOCIAL = flag(r, QStringLiteral("STR_EXIBIR_QUADROSOCIAL"));
    t.STR_EXIBIR_QUADROSOCIALRESTR = flag(r, QStringLiteral("STR_EXIBIR_QUADROSOCIALRESTR"));
    t.STR_EXIBIR_PARTICIPACAO = flag(r, QStringLiteral("STR_EXIBIR_PARTICIPACAO"));
    t.STR_EXIBIR_PARTICIPACAORESTR = flag(r, QStringLiteral("STR_EXIBIR_PARTICIPACAORESTR"));
    t.STR_EXIBIR_DECISAO = flag(r, QStringLiteral("STR_EXIBIR_DECISAO"));
    t.STR_EXIBIR_FATURAMENTOPRESUM = flag(r, QStringLiteral("STR_EXIBIR_FATURAMENTOPRESUM"));
    t.STR_EXIBIR_LINHADECREDITO = flag(r, QStringLiteral("STR_EXIBIR_LINHADECREDITO"));
    t.STR_EXIBIR_ANVISA = flag(r, QStringLiteral("STR_EXIBIR_ANVISA"));
    t.STR_EXIBIR_EMPRESAMESMOEND = flag(r, QStringLiteral("STR_EXIBIR_EMPRESAMESMOEND"));
    t.STR_EXIBIR_FOLHADECHEQUE = flag(r, QStringLiteral("STR_EXIBIR_FOLHADECHEQUE"));
    t.str_viaxml = flag(r, QStringLiteral("STR_VIAXML"));
    t.str_padrao = flag(r, QStringLiteral("STR_PADRAO"));
    return t;
}

// The catalogue keys codes as three-digit texts ("090"); the callers hand the code over as a number.
QString codeKey(int code) {
    // The padding matters because the key is compared as text: a bare "90" would not equal the
    // stored "090", and the update would match no row.
    return CompletarZerosEsquerda(IntToStr(code), 3);
}

} // namespace

QueryTypeList ListQueryTypes(const QString& personKind, const QString& DatabaseName) {
    QList<QueryType> rows;
    {
        // The inner block closes the connection as soon as the records are copied; the sorting
        // below needs no database.
        auto connection = TConnection::CreateConnection(DatabaseName);
        const auto records = connection->Select(kListStatement, {{QStringLiteral("str_fisico_juridico"), personKind}});
        rows.reserve(records.size());
        for (const auto& record : records)
            rows.append(readQueryType(record));
    }
    // The statement sorts by the raw flag text, which would put a lower-case "s" (not a default) ahead of
    // the real defaults; only "S" marks a default, so settle the order on the flag as we read it.
    std::stable_sort(rows.begin(), rows.end(), [](const QueryType& a, const QueryType& b) {
        // With differing flags, returning the flag of the first operand puts a default ahead and a
        // non-default behind. Equal flags fall through to the code, compared as text, which agrees
        // with numeric order as long as codes have the same width: "090" comes before "100".
        if (a.str_padrao != b.str_padrao)
            return a.str_padrao;
        return a.str_codigo_scpc < b.str_codigo_scpc;
    });
    // Finding no rows is not an error; an empty list is returned.
    return QueryTypeList(std::move(rows));
}

// The value is stored as it stands, without a check, and only "S" reads back as a default. The
// change is committed before this returns, since Execute runs in a transaction of its own here;
// clearing one default and setting another are therefore two separate commits.
void SetDefaultQueryType(int code, const QString& personKind, const QString& value, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    connection->Execute(kSetDefaultStatement, {{QStringLiteral("str_padrao"), value},
                                               {QStringLiteral("str_fisico_juridico"), personKind},
                                               {QStringLiteral("str_codigo_scpc"), codeKey(code)}});
}

void SetQueryTypeTariffs(int code, const QString& personKind, const QString& DatabaseName, double n_tarifa,
                         double n_tarifa_adicional, double n_tarifa_score) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    // One statement carries the three values, so they change together or not at all. They are
    // bound as numbers, not text, so the decimal comma plays no part.
    connection->Execute(kSetTariffsStatement, {{QStringLiteral("n_tarifa"), n_tarifa},
                                               {QStringLiteral("n_tarifa_adicional"), n_tarifa_adicional},
                                               {QStringLiteral("n_tarifa_score"), n_tarifa_score},
                                               {QStringLiteral("str_fisico_juridico"), personKind},
                                               {QStringLiteral("str_codigo_scpc"), codeKey(code)}});
}

} // namespace scpc
