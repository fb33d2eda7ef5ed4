#include "workflow/RequestLog.h"

#include "controller/Controller.Tools.h"
#include "controller/Platform.h"
#include "workflow/LogFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace scpc {

namespace {

// Every line starts with its time, so that the age of a file's oldest entry is read from its first
// bytes: {"hora":"2026-12-16T09:15:02.417-03:00",...
const QByteArray kTimePrefix = QByteArrayLiteral("{\"hora\":\"");

// Local time with its offset from UTC, always as "±hh:mm" (never "Z"), so entries read alike whatever
// the station's time zone.
QString LogTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QByteArray Line(const RequestLogEntry& entry, const QString& request, const QString& answer) {
    QJsonObject fields;
    fields.insert(QStringLiteral("canal"), entry.Channel);
    fields.insert(QStringLiteral("endereco"), entry.Address);
    fields.insert(QStringLiteral("situacao"), entry.Status);
    if (!entry.Message.isEmpty())
        fields.insert(QStringLiteral("mensagem"), entry.Message);
    fields.insert(QStringLiteral("duracao_ms"), entry.DurationMs);
    fields.insert(QStringLiteral("pedido"), request);
    fields.insert(QStringLiteral("resposta"), answer);
    const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    return kTimePrefix + LogTime(entry.Time).toLatin1() + "\"," + rest.mid(1) + '\n';
}

// The entry's line, its answer (then its request) cut when the whole would not fit one file.
QByteArray FittedLine(const RequestLogEntry& entry, qint64 maxBytes) {
    QString request = entry.Request;
    QString answer = entry.Answer;
    QByteArray line = Line(entry, request, answer);
    const QString cut = QStringLiteral(" [...cortado]");
    for (int round = 0; line.size() > maxBytes && round < 64; ++round) {
        const double keep = 0.9 * double(maxBytes) / double(line.size());
        QString& longer = answer.size() >= request.size() ? answer : request;
        if (longer.isEmpty())
            break;
        longer = longer.left(qsizetype(double(longer.size()) * keep)) + cut;
        line = Line(entry, request, answer);
    }
    return line.size() > maxBytes ? QByteArray() : line;
}

std::optional<QDateTime> LineTime(const QByteArray& line) {
    if (!line.startsWith(kTimePrefix))
        return std::nullopt;
    const qsizetype end = line.indexOf('"', kTimePrefix.size());
    if (end < 0)
        return std::nullopt;
    const QDateTime time =
        QDateTime::fromString(QString::fromLatin1(line.mid(kTimePrefix.size(), end - kTimePrefix.size())),
                              Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The file's last byte is a line end (or it cannot be read, and nothing is added).
bool EndsAtALineEnd(const LogFolder& folder, const QString& name) {
    const std::unique_ptr<QFile> file = folder.open(name, LogFolder::Access::Read);
    if (!file || file->size() == 0)
        return true;
    char last = '\n';
    return !file->seek(file->size() - 1) || !file->getChar(&last) || last == '\n';
}

// Said once per process on the error output: a link where the log lies. The module writes no log then,
// and the operator is not troubled with it (the store's IT reads the error output).
void SayLinkRefused(const QString& path) {
    static std::atomic<bool> said{false};
    if (said.exchange(true))
        return;
    std::fprintf(stderr,
                 "ConsultaSCPC: o registro de consultas não foi gravado: \"%s\" é um link, e o módulo não segue "
                 "links que não criou\n",
                 QDir::toNativeSeparators(path).toLocal8Bit().constData());
    std::fflush(stderr);
}

// Taken once the folder is open; a short sleep between tries (QLockFile's own wait doubles its sleep
// up to seconds, which leaves a station waiting long after the holder let go).
bool TakeLock(QLockFile& lock) {
    lock.setStaleLockTime(kRequestLogLockStaleMs);
    QDeadlineTimer deadline(kRequestLogLockWaitMs);
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(1 + QRandomGenerator::global()->bounded(10));
    }
}

} // namespace

int RequestLogRetentionDays() {
    return int(NumberSetting(kRequestLogRetentionVariable, 0, std::numeric_limits<int>::max(), kRequestLogRetentionDays));
}

RequestLog::RequestLog(QString directory, qint64 maxFileBytes, int maxFiles, int retentionDays)
    : m_directory(std::move(directory)),
      m_maxFileBytes(maxFileBytes),
      m_maxFiles(std::max(1, maxFiles)),
      m_retentionDays(retentionDays) {}

QString RequestLog::FileName(int index) {
    return index == 0 ? kRequestLogFileName : kRequestLogFileName + u'.' + QString::number(index);
}

QString RequestLog::FilePath(int index) const {
    return QDir(m_directory).filePath(FileName(index));
}

void RequestLog::Prune(const LogFolder& folder, const QDateTime& cutoff) {
    for (int index = 0; index < m_maxFiles; ++index) {
        const QString name = FileName(index);
        const LogFolder::Entry info = folder.stat(name);
        if (!info.Exists)
            continue;
        // Nothing written since the cutoff: every entry in it is older.
        if (info.Modified < cutoff) {
            folder.remove(name);
            continue;
        }
        const std::unique_ptr<QFile> file = folder.open(name, LogFolder::Access::Read);
        if (!file)
            continue;
        const std::optional<QDateTime> oldest = LineTime(file->peek(kTimePrefix.size() + 64));
        if (!oldest || *oldest >= cutoff)
            continue;
        // Keep the entries of the last days only; a line whose time cannot be read is no entry of ours.
        QByteArray kept;
        while (!file->atEnd()) {
            const QByteArray line = file->readLine();
            const std::optional<QDateTime> time = LineTime(line);
            if (time && *time >= cutoff && line.endsWith('\n'))
                kept += line;
        }
        file->close();
        if (kept.isEmpty()) {
            folder.remove(name);
            continue;
        }
        // Written beside it and moved over it whole (under the lock, so one name for the new file does).
        const QString rewritten = kRequestLogFileName + QStringLiteral(".novo");
        const std::unique_ptr<QFile> out = folder.open(rewritten, LogFolder::Access::CreateNew);
        if (!out)
            continue;
        const bool written = out->write(kept) == kept.size() && out->flush();
        out->close();
        if (!written || !folder.rename(rewritten, name))
            folder.remove(rewritten);
    }
}

void RequestLog::Rotate(const LogFolder& folder) {
    folder.remove(FileName(m_maxFiles - 1));
    for (int index = m_maxFiles - 2; index >= 0; --index) {
        if (folder.stat(FileName(index)).Exists)
            folder.rename(FileName(index), FileName(index + 1));
    }
}

bool RequestLog::Write(const RequestLogEntry& entry, const QDateTime& now) noexcept {
    try {
        const LogFolder folder(m_directory);
        if (folder.state() == LogFolder::State::Link)
            SayLinkRefused(m_directory);
        if (folder.state() != LogFolder::State::Open)
            return false;
        // Every module started from this program folder writes here: one at a time, from the first look
        // at the files to the last byte of the entry, so no rotation or pruning meets another's append.
        QLockFile lock(folder.filePath(kRequestLogFileName + QStringLiteral(".lock")));
        if (!TakeLock(lock))
            return false;
        for (int index = 0; index < m_maxFiles; ++index) {
            if (folder.stat(FileName(index)).Link) {
                SayLinkRefused(FilePath(index));
                return false;
            }
        }
        // No retention at all: the store keeps no log, and what an earlier setting left goes.
        if (m_retentionDays == 0) {
            for (int index = 0; index < m_maxFiles; ++index)
                folder.remove(FileName(index));
            return false;
        }
        Prune(folder, now.addDays(-m_retentionDays));
        QByteArray line = FittedLine(entry, m_maxFileBytes);
        if (line.isEmpty())
            return false;
        const LogFolder::Entry current = folder.stat(FileName(0));
        if (current.Exists && current.Size > 0 && current.Size + line.size() > m_maxFileBytes)
            Rotate(folder);
        else if (current.Exists && current.Size > 0 && !EndsAtALineEnd(folder, FileName(0)))
            line.prepend('\n'); // a writer stopped mid-line: its piece stays a line of its own
        bool link = false;
        const std::unique_ptr<QFile> file = folder.open(FileName(0), LogFolder::Access::Append, &link);
        if (!file) {
            if (link)
                SayLinkRefused(FilePath(0));
            return false;
        }
        return file->write(line) == line.size() && file->flush();
    } catch (...) {
        return false;
    }
}

QString RequestLogDirectory() {
    return QDir(ProgramDirectory()).filePath(kRequestLogFolder);
}

void WriteRequestLog(const RequestLogEntry& entry) noexcept {
    try {
        RequestLog(RequestLogDirectory()).Write(entry);
    } catch (...) {
    }
}

void LogUnwrittenAudit(const QString& channel, const QString& auditText, const QString& failure) noexcept {
    try {
        RequestLogEntry entry;
        entry.Time = QDateTime::currentDateTime();
        entry.Channel = channel;
        entry.Status = kLogAuditNotWritten;
        entry.Message = QStringLiteral("a entrada \"%1\" do log de auditoria não foi gravada: %2").arg(auditText, failure);
        WriteRequestLog(entry);
    } catch (...) {
    }
}

BureauExchangeLog::BureauExchangeLog(const QString& channel, const QString& address, const QString& maskedRequest) {
    m_entry.Time = QDateTime::currentDateTime();
    m_entry.Channel = channel;
    // A user name and password written into the service's address, or a key in its query, stay out of
    // the log, whether the address could be used or not.
    m_entry.Address = ShownAddress(address);
    m_entry.Request = maskedRequest;
    m_clock.start();
}

BureauExchangeLog::~BureauExchangeLog() {
    if (!m_written)
        Write(kLogFailed, QStringLiteral("a consulta terminou sem resposta"));
}

void BureauExchangeLog::Answered(const QString& answer) {
    m_entry.Answer = answer;
    m_entry.DurationMs = m_clock.elapsed();
    m_answered = true;
}

void BureauExchangeLog::Finished(bool bureauError) {
    Write(bureauError ? kLogBureauError : kLogAnswered, QString());
}

void BureauExchangeLog::Failed(const QString& message) {
    Write(kLogFailed, message);
}

void BureauExchangeLog::Write(const QString& status, const QString& message) {
    if (m_written)
        return;
    m_written = true;
    if (!m_answered)
        m_entry.DurationMs = m_clock.elapsed();
    m_entry.Status = status;
    m_entry.Message = message;
    // A message that quotes the address quotes it as shown.
    m_entry.Message = ShownAddresses(m_entry.Message);
    WriteRequestLog(m_entry);
}

} // namespace scpc
