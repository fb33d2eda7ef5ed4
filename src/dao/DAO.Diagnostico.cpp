#include "dao/DAO.Diagnostico.h"

#include "dao/DAO.Connection.h"

#include <QSet>

namespace scpc {

HostObjects HostObjectsUsed() {
    return {{QStringLiteral("TBL_CONFIGURACAO"), QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("TBL_OPERADOR"),
             QStringLiteral("TBL_FUNCIONARIO"), QStringLiteral("TBL_LOJA"), QStringLiteral("TBL_CIDADE"),
             QStringLiteral("TBL_CADASTROTERMINAL"), QStringLiteral("TBL_HISTORICO"),
             QStringLiteral("TBL_TARIFA_CONSULTA_SCPC"), QStringLiteral("TBL_BANCOS"), QStringLiteral("TBL_CLIENTE"),
             QStringLiteral("TBL_CLIENTEFISICO"), QStringLiteral("TBL_CLIENTEJURIDICO"),
             QStringLiteral("TBL_HISTORICOCONSULTASSERASA"), QStringLiteral("TBL_RETORNOCONSULTASSERASA")},
            {QStringLiteral("STD_GENERATOR_ID_CHAR")}};
}

QStringList MissingHostObjects(const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    // Unquoted names are kept in upper case, padded with blanks.
    const auto rows = connection->Select(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                                        "union all "
                                                        "select trim(rdb$procedure_name) from rdb$procedures"));
    QSet<QString> present;
    for (const QSqlRecord& row : rows)
        present.insert(row.value(0).toString().trimmed().toUpper());
    QStringList missing;
    const HostObjects used = HostObjectsUsed();
    for (const QString& name : used.Tables + used.Procedures)
        if (!present.contains(name))
            missing.append(name);
    return missing;
}

} // namespace scpc
