/*
 * Writes a consultation's result into the host's row, marks that row processed, and reads back
 * stored consultations and customers. The record write is driven by two column tables around the
 * tariff column: the update's text and its parameters are both generated from them, so they must
 * name the same columns. Text passes through one function that makes it fit the host's columns
 * before it is bound. The readers copy their rows out, let the connection go, and then fill the
 * model's fields by column name.
 */
#include "dao/DAO.Records.h"

#include "controller/Controller.Tools.h"
#include "dao/DAO.Connection.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QSqlRecord>
#include <QStringList>

namespace scpc {

namespace {

using TextField = QString ConsultationRecord::*;

// Blob columns hold any length.
constexpr qsizetype kUnbounded = 0;

// Ties a column to the record's member and to its size. The pointer to member lets one loop bind
// any of the text fields, so a new text column needs one table entry and no further code here.
struct TextColumn {
    const char16_t* name;
    TextField field;
    qsizetype length; // the column's size in db/host-schema.sql, in characters
};

// The row's text columns in statement order, with their sizes in the host's schema; n_cad_tarifa sits
// between str_cad_nascimento and m_stringdedados.
const TextColumn kBeforeTariff[] = {
    {u"str_cad_codscpc", &ConsultationRecord::str_cad_codscpc, 10},
    {u"str_definicao", &ConsultationRecord::str_definicao, 1},
    {u"str_cad_cliente", &ConsultationRecord::str_cad_cliente, 1},
    {u"str_cad_nome", &ConsultationRecord::str_cad_nome, 100},
    {u"str_cad_cnpj", &ConsultationRecord::str_cad_cnpj, 18},
    {u"str_cad_cpf", &ConsultationRecord::str_cad_cpf, 14},
    {u"str_cad_rg", &ConsultationRecord::str_cad_rg, 30},
    {u"str_cad_codigo", &ConsultationRecord::str_cad_codigo, 20},
    {u"str_cad_conjuge", &ConsultationRecord::str_cad_conjuge, 100},
    {u"str_cad_mae", &ConsultationRecord::str_cad_mae, 100},
    {u"str_cad_endereco", &ConsultationRecord::str_cad_endereco, 100},
    {u"str_cad_bairro", &ConsultationRecord::str_cad_bairro, 60},
    {u"str_cad_cidade", &ConsultationRecord::str_cad_cidade, 60},
    {u"str_cad_fone1", &ConsultationRecord::str_cad_fone1, 30},
    {u"str_cad_fone2", &ConsultationRecord::str_cad_fone2, 30},
    {u"str_cad_inscrestadual", &ConsultationRecord::str_cad_inscrestadual, 30},
    {u"str_cad_fantasia", &ConsultationRecord::str_cad_fantasia, 100},
    {u"str_cad_cep", &ConsultationRecord::str_cad_cep, 20},
    {u"str_cad_numero", &ConsultationRecord::str_cad_numero, 30},
    {u"str_cad_complemento", &ConsultationRecord::str_cad_complemento, 100},
    {u"str_cad_cnae", &ConsultationRecord::str_cad_cnae, 60},
    {u"str_cad_ini_atividades", &ConsultationRecord::str_cad_ini_atividades, 20},
    {u"str_cad_nascimento", &ConsultationRecord::str_cad_nascimento, 20},
};
// Stands outside the text tables because its value is bound as it is, without the conversion and
// cut of textValue.
const QString kTariff = QStringLiteral("n_cad_tarifa");
const TextColumn kAfterTariff[] = {
    {u"m_stringdedados", &ConsultationRecord::m_stringdedados, kUnbounded},
    {u"m_stringdedados_Input", &ConsultationRecord::m_stringdedados_Input, kUnbounded},
    {u"STR_FISICO_JURIDICO", &ConsultationRecord::STR_FISICO_JURIDICO, 1},
    {u"str_constamrestricoes", &ConsultationRecord::str_constamrestricoes, 1},
};

// Gives the names in the order in which ConsultationRecordStatement appends the parameters; keep
// the two walks alike.
QStringList recordColumns() {
    QStringList names;
    for (const auto& c : kBeforeTariff)
        names.append(QString::fromUtf16(c.name));
    names.append(kTariff);
    for (const auto& c : kAfterTariff)
        names.append(QString::fromUtf16(c.name));
    return names;
}

// Each name serves both as the column and as its parameter, so the first line reads
// "str_cad_codscpc = :str_cad_codscpc, ". The last column, str_constamrestricoes, gets no comma,
// since the where clause follows it. The key n_id_consulta is not in the tables and is therefore
// never overwritten.
QString writeStatement() {
    const QStringList names = recordColumns();
    QStringList lines{QStringLiteral("update tbl_retornoconsultasserasa set ")};
    for (qsizetype i = 0; i < names.size(); ++i)
        lines.append(QStringLiteral("  ") + names.at(i) + QStringLiteral(" = :") + names.at(i) +
                     (i + 1 < names.size() ? QStringLiteral(", ") : QStringLiteral(" ")));
    lines.append(QStringLiteral("where n_id_consulta = :n_id_consulta "));
    return lines.join(u'\n');
}

// A text parameter, never SQL null: empty values reach the host as empty texts. The host's columns are
// WIN1252 and sized: a bureau value in another script or longer than its column would make the whole
// update fail, and with it the operator's decision. The page keeps showing the value as it came.
QVariant textValue(const QString& value, qsizetype length) {
    // Qt tells a null QString from an empty one; the literal is the empty text that is not null.
    if (value.isNull())
        return QVariant(QStringLiteral(""));
    // Converted first and cut afterwards, so the limit applies to the text that is stored. A phone
    // of 35 characters for str_cad_fone1 keeps its first 30.
    const QString fitted = ParaWin1252(value);
    // kUnbounded has to be tested apart: it is 0, and left(0) would empty the blob columns.
    return QVariant(length == kUnbounded ? fitted : fitted.left(length));
}

const QString kMarkProcessedStatement =
    QStringList{
        QStringLiteral("update tbl_retornoconsultasserasa set "),
        QStringLiteral("  str_processado = 'S' "),
        QStringLiteral("where n_id_consulta = :n_id_consulta "),
    }
        .join(u'\n');

// The left joins keep the history row even when its tariff or customer no longer exists; those
// columns then come back null. The tariff is matched by code and person kind together, so the same
// code may exist for both kinds without doubling the row. In SQL a null part makes the whole
// joined description null. CFPCNPJ takes the CNPJ only for preference 'J'; any other value, null
// included, takes the CPF column.
const QString kStoredStatement =
    QStringList{
        QStringLiteral("select H.N_CODIGOCONSULTA, "),
        QStringLiteral("       H.STR_CODIGOCLIENTE, "),
        QStringLiteral("       H.STR_STRINGDEDADOS, "),
        QStringLiteral("       C.STR_CLIENTE, "),
        QStringLiteral("       t.str_codigo_scpc || ' - ' || t.str_descricao as Str_DescricaoCompleta, "),
        QStringLiteral("       H.M_STRINGDEDADOS, "),
        QStringLiteral("       t.str_viaxml, "),
        QStringLiteral("       case "),
        QStringLiteral("         when c.str_preferencia_fisico_juridico = 'J' then cj.str_cnpj "),
        QStringLiteral("         else CF.str_cic "),
        QStringLiteral("       end as CFPCNPJ, "),
        QStringLiteral("       t.str_codigo_scpc, "),
        QStringLiteral("       t.m_conteudo_consulta "),
        QStringLiteral("from TBL_HISTORICOCONSULTASSERASA H "),
        QStringLiteral("  left join tbl_tarifa_consulta_scpc t on h.str_codigo_scpc = t.str_codigo_scpc and "
                       "h.str_fisico_juridico = t.str_fisico_juridico "),
        QStringLiteral("  left join TBL_CLIENTE C on H.STR_CODIGOCLIENTE = C.STR_CODIGOCLIENTE "),
        QStringLiteral("  left join TBL_CLIENTEFISICO CF on H.STR_CODIGOCLIENTE = CF.STR_CODIGOCLIENTE "),
        QStringLiteral("  left join TBL_CLIENTEJURIDICO CJ on H.STR_CODIGOCLIENTE = CJ.STR_CODIGOCLIENTE "),
        QStringLiteral("where H.N_CODIGOCONSULTA = :N_CODIGOCONSULTA "),
    }
        .join(u'\n');

// LookUpCustomer reads these columns by name, so a column dropped here must go from its person
// branch too. There is no order: should several customers share a CPF, the one used is whichever
// the server returns first.
const QString kPersonStatement =
    QStringList{
        QStringLiteral("Select c.str_nome, "),          QStringLiteral("       c.str_cep, "),
        QStringLiteral("       c.str_fone1, "),         QStringLiteral("       c.str_rg, "),
        QStringLiteral("       c.str_codigocliente, "), QStringLiteral("       c.str_email, "),
        QStringLiteral("       c.d_nascimento "),       QStringLiteral("from tbl_clientefisico c "),
        QStringLiteral("where c.str_cic = :str_cic "),
    }
        .join(u'\n');

// Selects no identity number, birth date or e-mail, so LookUpCustomer must not read those for a
// company.
const QString kCompanyStatement =
    QStringList{
        QStringLiteral("Select c.str_razaosocial, "),  QStringLiteral("       c.str_cep, "),
        QStringLiteral("       c.str_fone1, "),        QStringLiteral("       c.str_codigocliente "),
        QStringLiteral("from tbl_clientejuridico c "), QStringLiteral("where c.str_cnpj = :str_cnpj "),
    }
        .join(u'\n');

// The stored postcode with a "." after its second character (the form the postcode mask builds on).
QString postcode(const QString& stored) {
    // Copy counts from 1, so "12345678" is split into "12" and "345678" and gives "12.345678".
    return Copy(stored, 1, 2) + u'.' + Copy(stored, 3, 20);
}

} // namespace

// Pairs the fixed update text with this record's values. The text depends only on the column
// tables, so it is built on the first call and kept; the parameters are made anew each time. A
// column in the text without its parameter here, or the reverse, would break the write.
SqlStatement ConsultationRecordStatement(const ConsultationRecord& record, int ConsultationId) {
    static const QString statement = writeStatement();
    SqlParams params;
    for (const auto& c : kBeforeTariff)
        params.append({QString::fromUtf16(c.name), textValue(record.*c.field, c.length)});
    params.append({kTariff, QVariant(record.n_cad_tarifa)});
    for (const auto& c : kAfterTariff)
        params.append({QString::fromUtf16(c.name), textValue(record.*c.field, c.length)});
    // The row's key comes last, as in the where clause, and is the only parameter that is not a
    // column being set.
    params.append({QStringLiteral("n_id_consulta"), QVariant(ConsultationId)});
    return {statement, params};
}

// The statement is complete before the connection is requested, so converting the texts does not
// hold one.
int WriteConsultationRecord(const ConsultationRecord& record, int ConsultationId, const QString& DatabaseName) {
    const SqlStatement statement = ConsultationRecordStatement(record, ConsultationId);
    auto connection = TConnection::CreateConnection(DatabaseName);
    return connection->Execute(statement);
}

// The number of rows written is not passed on: an id that matches no row changes nothing and
// raises nothing here.
void MarkProcessed(int ConsultationId, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    connection->Execute(kMarkProcessedStatement, {{QStringLiteral("n_id_consulta"), QVariant(ConsultationId)}});
}

StoredConsultation LoadStoredConsultation(int consultationCode, const QString& DatabaseName) {
    QList<QSqlRecord> rows;
    {
        // The block lets go of the connection as soon as the rows are in memory. QSqlRecord
        // carries its own values, so they can be read afterwards.
        auto connection = TConnection::CreateConnection(DatabaseName);
        rows = connection->Select(kStoredStatement, {{QStringLiteral("N_CODIGOCONSULTA"), QVariant(consultationCode)}});
    }
    StoredConsultation stored;
    // Found is set only past this point, so callers must test it before they use the other fields.
    if (rows.isEmpty())
        return stored;
    const QSqlRecord& r = rows.first();
    stored.Found = true;
    stored.N_CODIGOCONSULTA = RecordColumn(r, QStringLiteral("N_CODIGOCONSULTA")).toInt();
    stored.STR_CODIGOCLIENTE = RecordText(r, QStringLiteral("STR_CODIGOCLIENTE"));
    stored.STR_STRINGDEDADOS = RecordText(r, QStringLiteral("STR_STRINGDEDADOS"));
    stored.STR_CLIENTE = RecordText(r, QStringLiteral("STR_CLIENTE"));
    stored.Str_DescricaoCompleta = RecordText(r, QStringLiteral("STR_DESCRICAOCOMPLETA"));
    stored.M_STRINGDEDADOS = RecordText(r, QStringLiteral("M_STRINGDEDADOS"));
    stored.str_viaxml = RecordText(r, QStringLiteral("STR_VIAXML"));
    stored.CFPCNPJ = RecordText(r, QStringLiteral("CFPCNPJ"));
    stored.str_codigo_scpc = RecordText(r, QStringLiteral("STR_CODIGO_SCPC"));
    stored.m_conteudo_consulta = RecordText(r, QStringLiteral("M_CONTEUDO_CONSULTA"));
    return stored;
}

// The document is compared for equality with the stored column, so it matches only a customer
// whose CPF or CNPJ is stored in the same form as the one given.
SqlStatement CustomerStatement(const QString& documentDigits, bool isCpf) {
    return isCpf ? SqlStatement{kPersonStatement, {{QStringLiteral("str_cic"), documentDigits}}}
                 : SqlStatement{kCompanyStatement, {{QStringLiteral("str_cnpj"), documentDigits}}};
}

bool LookUpCustomer(const QString& DatabaseName, const QString& documentDigits, bool isCpf, ComplementData& data,
                    QString& customerCode) {
    // A code left by an earlier attempt of this run belongs to another document: keeping it would tie
    // this consultation's row to the wrong customer.
    customerCode.clear();

    QList<QSqlRecord> rows;
    {
        auto connection = TConnection::CreateConnection(DatabaseName);
        rows = connection->Select(CustomerStatement(documentDigits, isCpf));
    }
    // Returns before the first write to data, so what the operator has already typed survives a
    // failed look-up.
    if (rows.isEmpty())
        return false;

    const QSqlRecord& r = rows.first();
    // The host keeps one phone text; ParteTelefone is called twice, with true for the area code
    // and false for the number.
    const QString phone = RecordText(r, QStringLiteral("STR_FONE1"));
    data.DDD = ParteTelefone(phone, true);
    data.Fone = ParteTelefone(phone, false);
    data.CEP = postcode(RecordText(r, QStringLiteral("STR_CEP")));
    if (isCpf) {
        data.Razao = RecordText(r, QStringLiteral("STR_NOME"));
        data.RG = RemoverPontuacao(RecordText(r, QStringLiteral("STR_RG")));
        // No birth date on file stays empty: the requests would take any date text as the real one.
        const QDate birth = RecordColumn(r, QStringLiteral("D_NASCIMENTO")).toDate();
        // A null or unreadable date becomes an invalid QDate, which is tested here so that it is
        // never formatted.
        data.Nascimento = birth.isValid() ? DateToStr(birth) : QString();
        data.Email = RecordText(r, QStringLiteral("STR_EMAIL"));
    } else {
        data.Razao = RecordText(r, QStringLiteral("STR_RAZAOSOCIAL"));
        // A company has neither in its statement; clearing them keeps a birth date or e-mail from
        // an earlier person look-up on the same data from going out with the company.
        data.Nascimento.clear();
        data.Email.clear();
    }
    // Set last, after being cleared at the start: a look-up that finds nothing or raises on the
    // way leaves the code empty.
    customerCode = RecordText(r, QStringLiteral("STR_CODIGOCLIENTE"));
    return true;
}

} // namespace scpc
