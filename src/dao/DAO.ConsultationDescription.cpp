/*
 * Fetches one catalogue description by its code, opening a connection for that single query and
 * closing it on return.
 */
#include "dao/DAO.ConsultationDescription.h"

#include "dao/DAO.Connection.h"

#include <QSqlRecord>

namespace scpc {

SqlStatement ConsultationDescriptionStatement(const QString& codigoScpc) {
    return {QStringLiteral("select t.str_descricao \n"
                           "from   tbl_tarifa_consulta_scpc t \n"
                           "where  t.str_codigo_scpc = :str_codigo_scpc "),
            {{QStringLiteral("str_codigo_scpc"), codigoScpc}}};
}

QString ConsultationDescription(const QString& codigoScpc, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(ConsultationDescriptionStatement(codigoScpc));
    // Read by position, so str_descricao must stay the first selected column; with no order by,
    // the database decides which of several matches comes first.
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

} // namespace scpc
