/*
 * Answers what the program asks about its surroundings: station name, folders, size-limited file
 * contents and numeric settings from the environment. The folder functions build on one another,
 * from ProgramDirectory to its parent to the logos, so an override installed by
 * ScopedProgramDirectory moves all of them together. The station name and the file reading have a
 * Windows branch and another for the remaining systems.
 */
#include "controller/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace scpc {

namespace {
// Returns a reference so that ScopedProgramDirectory can swap the value in place and later restore
// it. An empty value means no override.
QString& programDirectoryOverride() {
    static QString value;
    return value;
}
} // namespace

QString ComputerName() {
    // The host registers terminals under the station's NetBIOS name: at most 15 characters.
#ifdef Q_OS_WIN
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    // Windows takes this as the buffer size including the terminating null and puts back the
    // length without it, which is why it serves as the text length below.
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
    // A trailing slash would be taken for the cut and leave the program's own folder:
    // "C:/App/Bin/" has to become "C:/App/Bin" first to give "C:/App/". A lone "/" is kept.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    const qsizetype cut = dir.lastIndexOf(u'/');
    return cut < 0 ? QString() : dir.left(cut + 1);
}

namespace {
QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("o arquivo tem mais de %1 bytes").arg(maxBytes);
}
const QString kNotRegular = QStringLiteral("não é um arquivo comum");
} // namespace

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& content, QString& error) {
    content.clear();
#ifdef Q_OS_WIN
    if (!QFileInfo(path).isFile()) {
        error = QFileInfo::exists(path) ? kNotRegular : QStringLiteral("o arquivo não existe");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.size() > maxBytes) {
        error = tooLarge(maxBytes);
        return false;
    }
    content = file.readAll();
    return true;
#else
    // Opened without blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
    // The type is checked on the open descriptor, so nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Closes the descriptor on each way out below, the early returns included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = kNotRegular;
        return false;
    }
    if (info.st_size > maxBytes) {
        error = tooLarge(maxBytes);
        return false;
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal arriving during the read is no failure; the same read is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (got == 0)
            break;
        if (data.size() + got > maxBytes) { // grew while we read it
            error = tooLarge(maxBytes);
            return false;
        }
        data.append(buffer, got);
    }
    // Handed over only when the end of the file was reached, so a failure half-way leaves the
    // caller the empty content set at the start.
    content = data;
    return true;
#endif
}

ScopedProgramDirectory::ScopedProgramDirectory(const QString& directory)
    : ScopedSeam(programDirectoryOverride(), directory) {}

QString LogoDirectory() {
    return ProgramParentDirectory() + QStringLiteral("BANCO DE DADOS/Logos/");
}

qint64 NumberSetting(const char* name, qint64 lowest, qint64 highest, qint64 fallback) {
    bool ok = false;
    // An unset, empty, non-numeric or overflowing variable leaves ok false. A number outside the
    // limits is not clamped: with 1 to 60 allowed and a fallback of 10, "90" gives 10.
    const qint64 value = qEnvironmentVariable(name).trimmed().toLongLong(&ok);
    return ok && value >= lowest && value <= highest ? value : fallback;
}

} // namespace scpc
