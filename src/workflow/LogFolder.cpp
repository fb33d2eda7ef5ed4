/*
 * Two implementations of one class, chosen by Q_OS_WIN, open, inspect, rename and remove the files
 * of one folder. The constructor settles m_state, and on POSIX m_fd, and later calls depend on it:
 * without an open folder, opening, renaming and removing fail and leave the disk alone. The POSIX
 * half works relative to m_fd and checks a file after opening it. The Windows half uses full paths
 * and calls stat before acting.
 */
#include "workflow/LogFolder.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace scpc {

QString LogFolder::filePath(const QString& name) const {
    return QDir(m_path).filePath(name);
}

#ifndef Q_OS_WIN

namespace {

QByteArray Native(const QString& name) {
    return QFile::encodeName(name);
}

// The link count matters for regular files alone, as a directory commonly has a count above one.
bool IsLink(const struct stat& info) {
    return S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1);
}

} // namespace

LogFolder::LogFolder(const QString& path) : m_path(path) {
    const QByteArray native = Native(path);
    bool created = false;
    // mkdir is tried first and its errno read, so no separate existence check can go stale. EEXIST
    // goes on to the open; any other error leaves m_state at Failed.
    if (::mkdir(native.constData(), 0700) == 0)
        created = true;
    else if (errno != EEXIST)
        return;
    m_fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        struct stat info = {};
        // errno is tested before lstat can overwrite it. lstat is needed as well because
        // O_DIRECTORY together with O_NOFOLLOW may report a link as ENOTDIR rather than ELOOP.
        if (errno == ELOOP || (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode)))
            m_state = State::Link;
        return;
    }
    // Made here: the mode is ours to set (mkdir's was narrowed by the umask, which may take too much).
    if (created)
        ::fchmod(m_fd, 0700);
    m_state = State::Open;
}

LogFolder::~LogFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

LogFolder::Entry LogFolder::stat(const QString& name) const {
    Entry entry;
    struct stat info = {};
    if (m_fd < 0 || ::fstatat(m_fd, Native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return entry;
    entry.Exists = true;
    entry.Link = IsLink(info);
    entry.Regular = S_ISREG(info.st_mode);
    entry.Size = info.st_size;
    // Seconds and nanoseconds become milliseconds: 5 s and 250000000 ns give 5250. The qint64 cast
    // comes before the multiplication so that a 32-bit time_t cannot overflow.
    entry.Modified =
        QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    return entry;
}

std::unique_ptr<QFile> LogFolder::open(const QString& name, Access access, bool* link) const {
    if (link)
        *link = false;
    if (m_fd < 0)
        return nullptr;
    const QByteArray native = Native(name);
    // Never through a link, never blocked on a FIFO someone left under the name.
    const int common = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    bool created = false;
    switch (access) {
    case Access::Read:
        fd = ::openat(m_fd, native.constData(), common | O_RDONLY);
        break;
    case Access::Append:
        // O_EXCL makes success proof that this call made the file, which the mode step below
        // relies on. EEXIST leads to a second open without O_CREAT, which fails if the file has
        // vanished meanwhile.
        fd = ::openat(m_fd, native.constData(), common | O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0600);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::openat(m_fd, native.constData(), common | O_WRONLY | O_APPEND);
        break;
    case Access::CreateNew:
        ::unlinkat(m_fd, native.constData(), 0);
        // The result of the unlink is not checked: if the name is still taken, O_EXCL makes this
        // open fail.
        fd = ::openat(m_fd, native.constData(), common | O_WRONLY | O_CREAT | O_EXCL, 0600);
        created = fd >= 0;
        break;
    }
    if (fd < 0) {
        if (link && errno == ELOOP)
            *link = true;
        return nullptr;
    }
    struct stat info = {};
    // Asked of the open descriptor, so the answer is about the very file that will be used.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
        if (link)
            *link = info.st_nlink > 1;
        ::close(fd);
        return nullptr;
    }
    // O_NONBLOCK was for the open alone.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The 07777 mask covers the set-id and sticky bits too. The user's own log at 0644 goes to
    // 0600 when opened for Append and stays at 0644 when opened for Read.
    if (created || (access != Access::Read && info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0600))
        ::fchmod(fd, 0600);
    auto file = std::make_unique<QFile>();
    const QIODevice::OpenMode mode = access == Access::Read     ? QIODevice::ReadOnly
                                     : access == Access::Append ? QIODevice::WriteOnly | QIODevice::Append
                                                                : QIODevice::WriteOnly;
    // After success the QFile owns the descriptor and closes it; after a failure it is still ours
    // to close.
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool LogFolder::rename(const QString& from, const QString& to) const {
    return m_fd >= 0 && ::renameat(m_fd, Native(from).constData(), m_fd, Native(to).constData()) == 0;
}

bool LogFolder::remove(const QString& name) const {
    return m_fd >= 0 && (::unlinkat(m_fd, Native(name).constData(), 0) == 0 || errno == ENOENT);
}

#else // Q_OS_WIN: no descriptor-relative calls; every name is looked at just before it is used.

namespace {

bool IsLink(const QFileInfo& info) {
    return info.isSymLink() || info.isJunction();
}

} // namespace

LogFolder::LogFolder(const QString& path) : m_path(path) {
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would call a dangling one missing.
    if (IsLink(info)) {
        m_state = State::Link;
        return;
    }
    if (!info.exists()) {
        if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return;
    } else if (!info.isDir()) {
        return;
    }
    m_state = State::Open;
}

LogFolder::~LogFolder() = default;

LogFolder::Entry LogFolder::stat(const QString& name) const {
    Entry entry;
    const QFileInfo info(filePath(name));
    if (!info.exists() && !info.isSymLink())
        return entry;
    entry.Exists = true;
    entry.Link = IsLink(info);
    entry.Regular = info.isFile() && !entry.Link;
    entry.Size = info.size();
    entry.Modified = info.lastModified();
    return entry;
}

std::unique_ptr<QFile> LogFolder::open(const QString& name, Access access, bool* link) const {
    if (link)
        *link = false;
    if (m_state != State::Open)
        return nullptr;
    const Entry before = stat(name);
    if (before.Link) {
        if (link)
            *link = true;
        return nullptr;
    }
    // CreateNew clears the name here, so the Regular test below leaves it out: what before holds
    // is outdated by then.
    if (access == Access::CreateNew && before.Exists && !QFile::remove(filePath(name)))
        return nullptr;
    if (before.Exists && !before.Regular && access != Access::CreateNew)
        return nullptr;
    auto file = std::make_unique<QFile>(filePath(name));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // NewOnly makes the open fail if the name was taken again after the removal.
    const QIODevice::OpenMode mode = access == Access::Read     ? QIODevice::ReadOnly
                                     : access == Access::Append ? QIODevice::WriteOnly | QIODevice::Append
                                                                : QIODevice::WriteOnly | QIODevice::NewOnly;
    if (!(access == Access::Read ? file->open(mode) : file->open(mode, owner)))
        return nullptr;
    return file;
}

bool LogFolder::rename(const QString& from, const QString& to) const {
    if (m_state != State::Open || stat(from).Link)
        return false;
    // Qt's rename refuses an existing target; the standard library's replaces it (MoveFileEx).
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(filePath(from).toStdU16String()),
                            std::filesystem::path(filePath(to).toStdU16String()), error);
    return !error;
}

bool LogFolder::remove(const QString& name) const {
    // A failed remove still counts as success when stat no longer finds the name.
    return m_state == State::Open && (QFile::remove(filePath(name)) || !stat(name).Exists);
}

#endif

} // namespace scpc
