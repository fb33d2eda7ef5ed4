#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace scpc {

namespace {
QString& programDirectoryOverride() {
    static QString value;
    return value;
}
} // namespace

QString ComputerName() {
    // Windows keeps the NetBIOS name to 15 characters; the host registers terminals under that name.
    return QSysInfo::machineHostName().left(15);
}

QString ProgramDirectory() {
    if (!programDirectoryOverride().isEmpty())
        return programDirectoryOverride();
    return QCoreApplication::applicationDirPath();
}

QString ProgramParentDirectory() {
    QString dir = QDir::fromNativeSeparators(ProgramDirectory());
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const qsizetype cut = dir.lastIndexOf(u'/');
    return cut < 0 ? QString() : dir.left(cut + 1);
}

void SetProgramDirectoryForTesting(const QString& directory) {
    programDirectoryOverride() = directory;
}

} // namespace scpc
