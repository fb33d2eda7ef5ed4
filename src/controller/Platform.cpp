#include "controller/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace scpc {

namespace {
QString& programDirectoryOverride() {
    static QString value;
    return value;
}
} // namespace

QString ComputerName() {
    // The host registers terminals under the station's NetBIOS name: at most 15 characters.
#ifdef Q_OS_WIN
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(name, &size))
        return QString::fromWCharArray(name, static_cast<qsizetype>(size)).left(15);
#endif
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

QString LogoDirectory() {
    return ProgramParentDirectory() + QStringLiteral("BANCO DE DADOS/Logos/");
}

} // namespace scpc
