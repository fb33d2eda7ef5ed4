#include "dao/DAO.Repeat.h"

#include "dao/DAO.Connection.h"

namespace scpc {

namespace {

// LIKE treats "%" and "_" as wildcards; an entry about "123%" must not block every document that
// starts with "123". The escape character escapes itself too.
QString LiteralLikePrefix(const QString& prefix) {
    QString escaped;
    escaped.reserve(prefix.size() + 8);
    for (const QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

} // namespace

SqlStatement RecentAuditEntriesStatement(const QString& prefix) {
    return {QStringLiteral("select count(*) as qd "
                           "from tbl_log_auditoria l "
                           "where l.dados like :dados escape '\\' "
                           "and l.dh_acao between (current_timestamp - 0.0416) and "
                           "current_timestamp"),
            {{QStringLiteral("dados"), LiteralLikePrefix(prefix)}}};
}

int CountRecentAuditEntries(const QString& prefix, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(RecentAuditEntriesStatement(prefix));
    return rows.isEmpty() ? 0 : RecordColumn(rows.first(), QStringLiteral("qd")).toInt();
}

} // namespace scpc
