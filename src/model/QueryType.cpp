/*
 * Holds the catalogue rows in memory behind one cursor and turns a chosen item text back into its
 * row. Locate leaves the cursor on the match, which LocateChosenType then reads through Current;
 * QueryTypeItems and ChequeTypeIndex scan the rows without moving it.
 */
#include "model/QueryType.h"

#include "controller/Controller.Tools.h"
#include "controller/ScpcError.h"

namespace scpc {

const QString kNoQueryTypeMessage = QStringLiteral("Nenhum tipo de consulta foi selecionado");

bool FlagIsYes(const QString& value) {
    return value == QStringLiteral("S");
}

QueryTypeList::QueryTypeList(QList<QueryType> rows) : m_rows(std::move(rows)) {}

void QueryTypeList::Next() {
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

void QueryTypeList::MoveTo(qsizetype index) {
    // With 5 rows, -1 and 5 both leave the cursor at 5, which is Eof.
    m_cursor = (index >= 0 && index < m_rows.size()) ? index : m_rows.size();
}

bool QueryTypeList::Locate(const QString& codigoScpc) {
    for (First(); !Eof(); Next())
        if (m_rows.at(m_cursor).str_codigo_scpc == codigoScpc)
            return true;
    return false;
}

const QueryType& QueryTypeList::Current() const {
    if (Eof())
        throw ScpcError(kNoQueryTypeMessage);
    return m_rows.at(m_cursor);
}

QueryType& QueryTypeList::Current() {
    if (Eof())
        throw ScpcError(kNoQueryTypeMessage);
    // Non-const indexing detaches a shared QList first, so edits through this reference don't
    // reach its copies.
    return m_rows[m_cursor];
}

QStringList QueryTypeItems(const QueryTypeList& list) {
    QStringList items;
    items.reserve(list.RecordCount());
    for (const auto& row : list.Rows())
        items.append(row.Str_DescricaoCompleta);
    return items;
}

std::optional<QString> LocateChosenType(QueryTypeList& list, const QString& itemText) {
    // Codes must be three characters long to match: "304 - CHEQUE" looks up "304".
    if (!list.Locate(Copy(itemText, 1, 3)))
        return std::nullopt;
    return list.Current().m_conteudo_consulta;
}

int ChequeTypeIndex(const QueryTypeList& list) {
    const auto& rows = list.Rows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).STR_EXIBIR_DADOS_CHEQUE && rows.at(i).str_descricao.contains(QStringLiteral("CHEQUE")))
            return static_cast<int>(i);
    // An empty list gives 0 too, so check for rows before using the index.
    return 0;
}

} // namespace scpc
