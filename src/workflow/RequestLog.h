#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

namespace scpc {

class LogFolder;

// The request log: every exchange with the bureau, its request (password masked) and its answer, one
// JSON object per line, in "Logs/consultas.log" beside the program. It is for the store's IT and
// support: what went out, what came back, how long it took. It holds personal data, so it is readable
// by the program's user alone and kept for a limited number of days.

inline constexpr qint64 kRequestLogFileBytes = 5 * 1024 * 1024; // one file, before it is rotated
inline constexpr int kRequestLogFiles = 10;                      // consultas.log, consultas.log.1 … .9
inline constexpr int kRequestLogRetentionDays = 30;
// How long a write waits for another module's turn at the log, and after how long a lock nobody let go
// (a station that died while it wrote, on another machine) is taken over; a turn takes milliseconds.
inline constexpr int kRequestLogLockWaitMs = 11000;
inline constexpr int kRequestLogLockStaleMs = 10000;
inline constexpr char kRequestLogRetentionVariable[] = "SCPC_LOG_RETENTION_DAYS";
inline const QString kRequestLogFolder = QStringLiteral("Logs");
inline const QString kRequestLogFileName = QStringLiteral("consultas.log");

// The "situacao" of an entry.
inline const QString kLogAnswered = QStringLiteral("OK");                // an answer, rendered as a report
inline const QString kLogBureauError = QStringLiteral("ERRO DO SCPC");   // an answer carrying the bureau's error
inline const QString kLogFailed = QStringLiteral("FALHA");               // no usable answer: see "mensagem"
inline const QString kLogAuditNotWritten = QStringLiteral("AUDITORIA NÃO GRAVADA"); // the host's audit log refused an entry

struct RequestLogEntry {
    QDateTime Time;      // when the exchange began
    QString Channel;     // "XML" or "Socket"
    QString Address;     // the XML service's address, or host:port
    QString Status;      // kLogAnswered, kLogBureauError or kLogFailed
    QString Message;     // why it failed
    qint64 DurationMs = 0;
    QString Request;     // as sent, the password masked
    QString Answer;      // as received (empty when none arrived)
};

// The days the log keeps its entries: SCPC_LOG_RETENTION_DAYS when it holds a whole number of 0 or
// more (0: no log at all), else kRequestLogRetentionDays.
int RequestLogRetentionDays();

// One rotating, size-capped log in a folder. A folder the log creates is readable by its owner alone
// (0700), every file too (0600); a folder that was there keeps its mode. Before an entry would take the
// current file past maxFileBytes, the files move up one number (consultas.log becomes consultas.log.1,
// … the last one is dropped), so the log never holds more than maxFiles files of maxFileBytes each; an
// entry larger than one file is cut to fit. Entries older than retentionDays are taken out of every file
// at each write; a file left without entries is deleted.
//
// Several modules write one log when stations run the program from one shared folder, so every write
// (pruning, rotation and the append) holds an exclusive lock, a QLockFile "consultas.log.lock" beside
// the files: on POSIX systems and on Windows alike, and across machines on a network folder, where the
// lock file names its holder's machine. (One file per station named by the computer name would not do:
// stations of a terminal server share one name.) No entry is lost and every line stays whole JSON.
//
// A link is never followed: when the folder, or any of its log files, is a symbolic link (or a file with
// another name elsewhere), nothing is written and the process says so once on its error output.
class RequestLog {
public:
    explicit RequestLog(QString directory, qint64 maxFileBytes = kRequestLogFileBytes,
                        int maxFiles = kRequestLogFiles, int retentionDays = RequestLogRetentionDays());

    // Appends the entry. Never throws: a log that cannot be written must not stop a consultation;
    // returns false then.
    bool Write(const RequestLogEntry& entry, const QDateTime& now = QDateTime::currentDateTime()) noexcept;

    // consultas.log for 0, consultas.log.N for N.
    QString FilePath(int index) const;

private:
    static QString FileName(int index);
    void Prune(const LogFolder& folder, const QDateTime& cutoff);
    void Rotate(const LogFolder& folder);

    QString m_directory;
    qint64 m_maxFileBytes;
    int m_maxFiles;
    int m_retentionDays;
};

// The log folder of the program in force (ProgramDirectory()/Logs).
QString RequestLogDirectory();

// Writes one entry to the program's log. Never throws.
void WriteRequestLog(const RequestLogEntry& entry) noexcept;

// Notes an entry of the host's audit log that could not be written (its text and why), so the store's
// IT sees the hole: a lost "Consultado" entry shortens the repeat block. Never throws.
void LogUnwrittenAudit(const QString& channel, const QString& auditText, const QString& failure) noexcept;

// Follows one exchange with the bureau from the moment it starts and writes its entry once it ends:
// Answered() when the answer is in (the duration stops there), then Finished() or Failed(). An
// exchange left without either (an unexpected exception) is written as a failure when this goes.
class BureauExchangeLog {
public:
    BureauExchangeLog(const QString& channel, const QString& address, const QString& maskedRequest);
    ~BureauExchangeLog();
    BureauExchangeLog(const BureauExchangeLog&) = delete;
    BureauExchangeLog& operator=(const BureauExchangeLog&) = delete;

    void Answered(const QString& answer);
    void Finished(bool bureauError);
    void Failed(const QString& message);

private:
    void Write(const QString& status, const QString& message);

    RequestLogEntry m_entry;
    QElapsedTimer m_clock;
    bool m_answered = false;
    bool m_written = false;
};

} // namespace scpc
