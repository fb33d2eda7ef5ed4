#pragma once

#include "dao/DAO.Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace scpc::harness {

// Statements run on a database file straight through plain Qt SQL, outside the module's own code: to
// arrange and inspect rows in tests, and as the benchmarks' bare floor. One call is one connection of
// its own (embedded engine, SYSDBA); each statement runs in its own transaction, committed when it
// completes, as the module's connection handle does. A statement that fails ends the program with the
// database's message: a broken arrangement has nothing to report but that.
//
// Gives the first column of each statement's first row (null when it has none).
QList<QVariant> RunDirect(const QString& databasePath, const QList<SqlStatement>& statements);

void DirectExec(const QString& databasePath, const QString& sql, const SqlParams& params = {});
QVariant DirectScalar(const QString& databasePath, const QString& sql, const SqlParams& params = {});

} // namespace scpc::harness
