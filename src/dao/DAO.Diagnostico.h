#pragma once

#include <QString>
#include <QStringList>

namespace scpc {

// The host's tables and procedures that the module's statements use, in the database's own spelling.
struct HostObjects {
    QStringList Tables;
    QStringList Procedures;
};
HostObjects HostObjectsUsed();

// Those of HostObjectsUsed() that the alias's database lacks, in that order. Raises ScpcError when the
// database cannot be reached or read.
QStringList MissingHostObjects(const QString& DatabaseName);

// The active indexes of table (a table of HostObjectsUsed()) whose first column is column, by name. Read
// from the database's own catalogue by table and column, since hosts name their indexes as they like;
// the direction does not matter, Firebird ranges over a descending index as well. Raises ScpcError when
// the database cannot be read.
QStringList IndexesLeadingWith(const QString& table, const QString& column, const QString& DatabaseName);

// The rows table (one of HostObjectsUsed()'s) holds. Raises ScpcError for any other name, or when the
// database cannot be read.
qint64 TableRowCount(const QString& table, const QString& DatabaseName);

} // namespace scpc
