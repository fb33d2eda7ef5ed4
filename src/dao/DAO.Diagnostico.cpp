/*
 * Checks the host's database against what the module's statements expect of it, mostly by reading
 * Firebird's own catalogue tables. One fixed list of tables and procedures is the reference: the
 * missing-object check walks it, and the row count refuses a table name that is not in it. The
 * index look-up reads the catalogue directly, without consulting the list. Each query function
 * asks TConnection for a connection to the alias it is given, so no state passes from one call to
 * the next.
 */
#include "dao/DAO.Diagnostico.h"

#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"

#include <QSet>

namespace scpc {

// A table or procedure that a new statement needs must be added here, or its absence goes
// unreported and TableRowCount refuses it. Names must be in upper case: the comparisons are exact,
// so "tbl_loja" would be reported missing from every database.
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
    // Only membership matters, so the catalogue's order and its system tables do no harm.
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

// Firebird counts rdb$field_position from 0, so an index on (A, B) is found for A and not for B.
// Table and column are compared as given: a name in another case yields an empty list, just like a
// column without an index.
QStringList IndexesLeadingWith(const QString& table, const QString& column, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    // An inactive index is kept by the engine but never used, so it serves nobody.
    const auto rows = connection->Select(QStringLiteral("select trim(i.rdb$index_name) "
                                                        "from rdb$indices i "
                                                        "join rdb$index_segments s "
                                                        "  on s.rdb$index_name = i.rdb$index_name "
                                                        "where i.rdb$relation_name = :tabela "
                                                        "  and s.rdb$field_name = :coluna "
                                                        "  and s.rdb$field_position = 0 "
                                                        "  and coalesce(i.rdb$index_inactive, 0) = 0 "
                                                        "order by 1"),
                                         {{QStringLiteral("tabela"), table}, {QStringLiteral("coluna"), column}});
    QStringList names;
    for (const QSqlRecord& row : rows)
        names.append(row.value(0).toString().trimmed());
    return names;
}

// The name is checked before the connection is requested, so a refused one costs no database call.
qint64 TableRowCount(const QString& table, const QString& DatabaseName) {
    // A table's name cannot be a parameter: only the fixed names of the host's tables are written in.
    if (!HostObjectsUsed().Tables.contains(table))
        throw ScpcError(QStringLiteral("%1 não é uma tabela do sistema da loja usada pelo módulo.").arg(table));
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(QStringLiteral("select count(*) from ") + table);
    return rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
}

} // namespace scpc
