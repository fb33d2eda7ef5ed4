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

} // namespace scpc
