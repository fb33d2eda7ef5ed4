#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace scpc {

// One consultation type of the store's catalogue (tbl_tarifa_consulta_scpc). Yes/no columns are kept
// as booleans: true only for "S", so "s", "N", empty and null all read as no.
struct QueryType {
    QString str_codigo_scpc;
    QString str_descricao;
    QString Str_DescricaoCompleta; // code + " - " + description, as the choice list shows it
    QString m_conteudo_consulta;
    double n_tarifa = 0;
    double n_tarifa_adicional = 0;
    double n_tarifa_score = 0;
    QString str_fisico_juridico;
    bool STR_EXIBIR_DADOS_CHEQUE = false;
    bool STR_EXIBIR_VALOR = false;
    bool STR_EXIBIR_CEP = false;
    bool STR_EXIBIR_FONE = false;
    bool STR_EXIBIR_EMAIL = false;
    bool STR_EXIBIR_DATA_NASCIMENTO = false;
    bool STR_EXIBIR_RG = false;
    bool STR_EXIBIR_RAZAO_SOCIAL = false;
    bool STR_EXIBIR_NOMECLIENTE = false;
    bool STR_EXIBIR_SCORE_0_SEMSCORE = false;
    bool STR_EXIBIR_SCORE_1_6MESES = false;
    bool STR_EXIBIR_SCORE_1_12MESESCH = false;
    bool STR_EXIBIR_SCORE_2_18MESES = false;
    bool STR_EXIBIR_QUADROSOCIAL = false;
    bool STR_EXIBIR_QUADROSOCIALRESTR = false;
    bool STR_EXIBIR_PARTICIPACAO = false;
    bool STR_EXIBIR_PARTICIPACAORESTR = false;
    bool STR_EXIBIR_DECISAO = false;
    bool STR_EXIBIR_FATURAMENTOPRESUM = false;
    bool STR_EXIBIR_LINHADECREDITO = false;
    bool STR_EXIBIR_ANVISA = false;
    bool STR_EXIBIR_EMPRESAMESMOEND = false;
    bool STR_EXIBIR_FOLHADECHEQUE = false;
    bool str_viaxml = false;
    bool str_padrao = false;
};

// "S" is yes; anything else (lower case, "N", empty, null) is no.
bool FlagIsYes(const QString& value);

// The catalogue rows of one person kind, detached from the database, with a cursor. The cursor is an
// index into the rows; RecordCount() means "past the last row" (Eof), where there is no current row.
class QueryTypeList {
public:
    QueryTypeList() = default;
    explicit QueryTypeList(QList<QueryType> rows);

    qsizetype RecordCount() const { return m_rows.size(); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    bool Eof() const { return m_cursor >= m_rows.size(); }
    qsizetype RecNo() const { return m_cursor; }

    void First() { m_cursor = 0; }
    void Next();
    // Puts the cursor on row index, or past the end when index is out of range.
    void MoveTo(qsizetype index);
    // From the first row forward to the first row with this code; past the end (false) when none has it.
    bool Locate(const QString& codigoScpc);

    bool HasCurrent() const { return !Eof(); }
    // The row at the cursor; raises ScpcError when the cursor is past the end (no type chosen).
    const QueryType& Current() const;
    QueryType& Current();

    const QList<QueryType>& Rows() const { return m_rows; }
    QueryType& Row(qsizetype index) { return m_rows[index]; }
    const QueryType& Row(qsizetype index) const { return m_rows.at(index); }

private:
    QList<QueryType> m_rows;
    qsizetype m_cursor = 0;
};

extern const QString kNoQueryTypeMessage;

// --- choosing a type (no widgets involved) ---

// The choice list's item texts, one per row in list order.
QStringList QueryTypeItems(const QueryTypeList& list);

// Moves the cursor to the row whose code is the first three characters of the chosen item text and gives
// its description text (m_conteudo_consulta); nothing (cursor past the end) when no row has that code, so the memos
// keep what they show.
std::optional<QString> LocateChosenType(QueryTypeList& list, const QString& itemText);

// The item index of the first cheque type: STR_EXIBIR_DADOS_CHEQUE "S" and "CHEQUE" (upper case) in the
// description. 0, the first item, when no row qualifies.
int ChequeTypeIndex(const QueryTypeList& list);

} // namespace scpc
