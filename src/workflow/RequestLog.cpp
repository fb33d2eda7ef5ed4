#include "workflow/RequestLog.h"

#include "controller/Controller.Tools.h"
#include "controller/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace scpc {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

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

bool OwnerOnlyFolder(const QString& directory) {
    QDir dir(directory);
    if (!dir.exists() && !QDir().mkdir(directory, kOwnerFolder))
        return false;
    QFile::setPermissions(directory, kOwnerFolder);
    return true;
}

} // namespace

int RequestLogRetentionDays() {
    bool ok = false;
    const int days = qEnvironmentVariable(kRequestLogRetentionVariable).trimmed().toInt(&ok);
    return ok && days >= 0 ? days : kRequestLogRetentionDays;
}

RequestLog::RequestLog(QString directory, qint64 maxFileBytes, int maxFiles, int retentionDays)
    : m_directory(std::move(directory)),
      m_maxFileBytes(maxFileBytes),
      m_maxFiles(std::max(1, maxFiles)),
      m_retentionDays(retentionDays) {}

QString RequestLog::FilePath(int index) const {
    const QString name = index == 0 ? kRequestLogFileName : kRequestLogFileName + u'.' + QString::number(index);
    return QDir(m_directory).filePath(name);
}

void RequestLog::Prune(const QDateTime& cutoff) {
    for (int index = 0; index < m_maxFiles; ++index) {
        const QString path = FilePath(index);
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // Nothing written since the cutoff: every entry in it is older.
        if (info.lastModified() < cutoff) {
            QFile::remove(path);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<QDateTime> oldest = LineTime(file.peek(kTimePrefix.size() + 64));
        if (!oldest || *oldest >= cutoff)
            continue;
        // Keep the entries of the last days only; a line whose time cannot be read is no entry of ours.
        QByteArray kept;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            const std::optional<QDateTime> time = LineTime(line);
            if (time && *time >= cutoff)
                kept += line;
        }
        file.close();
        if (kept.isEmpty()) {
            QFile::remove(path);
            continue;
        }
        QSaveFile rewritten(path);
        if (rewritten.open(QIODevice::WriteOnly)) {
            rewritten.write(kept);
            rewritten.commit();
            QFile::setPermissions(path, kOwnerFile);
        }
    }
}

void RequestLog::Rotate() {
    QFile::remove(FilePath(m_maxFiles - 1));
    for (int index = m_maxFiles - 2; index >= 0; --index) {
        if (QFileInfo::exists(FilePath(index)))
            QFile::rename(FilePath(index), FilePath(index + 1));
    }
}

bool RequestLog::Write(const RequestLogEntry& entry, const QDateTime& now) noexcept {
    try {
        if (!OwnerOnlyFolder(m_directory))
            return false;
        // No retention at all: the store keeps no log, and what an earlier setting left goes.
        if (m_retentionDays == 0) {
            for (int index = 0; index < m_maxFiles; ++index)
                QFile::remove(FilePath(index));
            return false;
        }
        Prune(now.addDays(-m_retentionDays));
        const QByteArray line = FittedLine(entry, m_maxFileBytes);
        if (line.isEmpty())
            return false;
        const QFileInfo current(FilePath(0));
        if (current.exists() && current.size() > 0 && current.size() + line.size() > m_maxFileBytes)
            Rotate();
        QFile file(FilePath(0));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerFile))
            return false;
        // A file made by someone else, or before, is closed to others as well.
        file.setPermissions(kOwnerFile);
        return file.write(line) == line.size() && file.flush();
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
