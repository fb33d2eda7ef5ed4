/*
 * Finds the name behind an operator code and the company name behind a store code. Each look-up
 * builds its parameterised statement, runs it on a connection to the given alias and reads the
 * first row alone. The statements come from functions of their own, so their text and parameters
 * can be had without a database.
 */
#include "dao/DAO.Launch.h"

#include "dao/DAO.Connection.h"

namespace scpc {

// The left join keeps an operator whose employee row is missing: the code comes back with a null
// name, which LookUpOperatorName turns into an empty text rather than "not registered".
SqlStatement OperatorNameStatement(int OperatorCode) {
    return {QStringLiteral("SELECT a.n_codigooperador, b.str_nome, b.f_funcionario  \n"
                           "FROM tbl_operador a  \n"
                           "LEFT JOIN tbl_funcionario b ON a.n_codigofuncionario = b.n_codigofuncionario  \n"
                           "where a.n_codigooperador = :operador "),
            {{QStringLiteral("operador"), OperatorCode}}};
}

SqlStatement StoreNameStatement(int StoreCode) {
    return {QStringLiteral("SELECT l.str_razaosocial \n"
                           "FROM TBL_LOJA L \n"
                           "  LEFT JOIN tbl_cidade c ON l.str_codigocidade = c.str_codigocidade \n"
                           "WHERE L.STR_Excluido = 'N' \n"
                           "  AND L.n_codigoloja = :n_codigoloja "),
            {{QStringLiteral("n_codigoloja"), StoreCode}}};
}

std::optional<QString> LookUpOperatorName(int OperatorCode, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(OperatorNameStatement(OperatorCode));
    if (rows.isEmpty() || rows.first().value(QStringLiteral("N_CODIGOOPERADOR")).isNull())
        return std::nullopt;
    return rows.first().value(QStringLiteral("STR_NOME")).toString();
}

// Reads the column by position, so the company name must stay first in StoreNameStatement.
QString LookUpStoreName(int StoreCode, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(StoreNameStatement(StoreCode));
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

} // namespace scpc
