#pragma once

#include "dao/DAO.Connection.h"

#include <QString>

namespace scpc {

// The repeat check's statement: how many audit entries whose text begins with prefix were written
// within the repeat window (0.0416 of a day on the database server's clock). The prefix is matched
// literally: "%" and "_" in a document or a type's description are not wildcards. Raises ScpcError on
// a database failure.
int CountRecentAuditEntries(const QString& prefix, const QString& DatabaseName);
SqlStatement RecentAuditEntriesStatement(const QString& prefix);

} // namespace scpc
