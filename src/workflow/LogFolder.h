#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>

namespace scpc {

// The request log's folder, reached without following links. The log holds personal data and several
// modules started from one program folder write it, so a link there (to a shared folder, to another
// file) could send that data, or a change of mode, somewhere the module never meant: a link is refused,
// never followed. On POSIX systems the folder is opened once (O_NOFOLLOW) and every file is reached
// through that descriptor (openat, renameat, unlinkat with O_NOFOLLOW), so nothing swapped in between a
// look and a use is followed either; elsewhere (Windows) the names are looked at before they are used.
//
// Modes: a folder this object creates is made readable by its owner alone (0700), a file it creates
// too (0600). A folder that was there is left as it is. A file that was there keeps its mode, except
// the module's own log files (a regular file with one name, owned by the user running the module),
// which are closed to others again when opened for writing.
class LogFolder {
public:
    enum class State { Open, Link, Failed };
    enum class Access { Read, Append, CreateNew };

    // Opens the folder at `path`, creating it when it is missing.
    explicit LogFolder(const QString& path);
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    State state() const { return m_state; }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

    // What a name of the folder is, without following a link. A regular file with more than one name (a
    // hard link) counts as a link: it is another file's too.
    struct Entry {
        bool Exists = false;
        bool Link = false;
        bool Regular = false;
        qint64 Size = 0;
        QDateTime Modified;
    };
    Entry stat(const QString& name) const;

    // Opens a regular file of the folder for reading, for appending (created when missing) or as a new
    // file (whatever had the name is removed first). Null when it cannot be opened; `link` tells whether
    // that was because the name is a link.
    std::unique_ptr<QFile> open(const QString& name, Access access, bool* link = nullptr) const;
    // Gives a file another name in the folder, replacing what had it.
    bool rename(const QString& from, const QString& to) const;
    // Removes a name of the folder (a link itself, never what it points to); true when it is gone.
    bool remove(const QString& name) const;

private:
    QString m_path;
    State m_state = State::Failed;
    int m_fd = -1; // POSIX: the folder's descriptor
};

} // namespace scpc
