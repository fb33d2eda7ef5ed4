#pragma once

#include "controller/ScopedSeam.h"
#include "dao/DAO.Connection.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace scpc {

// Configuration values by code. A missing row gives "" / 0; database failures raise ScpcError.
QString ReadConfigText(int code, const QString& DatabaseName);
// A value read as a number or a fixed field (a code, a host, a port, an address): the blanks a hand-typed
// configuration leaves around it are no part of it.
inline QString ReadConfigField(int code, const QString& DatabaseName) {
    return ReadConfigText(code, DatabaseName).trimmed();
}
int ReadConfigFloat(int code, const QString& DatabaseName);

enum class ClockKind { CachedDate = 0, DateTime = 1, Time = 2, Date = 3 };

// The database server's clock. CachedDate answers from the date cached by the last Date call while
// that date is still today on this machine.
QDateTime ServerClock(ClockKind kind, const QString& DatabaseName);

using LocalClock = std::function<QDateTime()>;

// Replaces this machine's clock while it lives, so tests reach the day change and the fallback. The
// cached date is forgotten on the way in and on the way out: a date cached under one clock means
// nothing under the other.
class ScopedLocalClock : ScopedSeam<LocalClock> {
public:
    explicit ScopedLocalClock(LocalClock clock);
    ~ScopedLocalClock();
};

// Replaces the clock statement while it lives, so tests make the server answer a date before 1900.
class ScopedServerClockStatement : ScopedSeam<QString> {
public:
    explicit ScopedServerClockStatement(const QString& sql);
};

void ResetServerClockCacheForTesting();

struct AuditContext {
    QString Station;
    int HistoryCode = 0;
    int AccessGroup = 0;
};

// Where and by whom an action is taken. Never fails: what could not be read stays 0 / "".
AuditContext ResolveAuditContext(int OperatorCode, const QString& DatabaseName);

// One entry of the host's audit log. Never fails towards the caller: it gives why the entry could not be
// written, empty when it was.
QString WriteAuditLog(int OperatorCode, const QString& text, const QString& DatabaseName, const QString& station,
                   int historyCode, int accessGroup);

// The next key from the host's key generator.
int NextSequentialId(const QString& tableName, const QString& keyColumn, const QString& DatabaseName);

// The statements the functions above run, in the order they run them.
SqlStatement ConfigTextStatement(int code);
SqlStatement ConfigFloatStatement(int code);
SqlStatement ServerClockStatement(); // the one in force, a test's replacement included
SqlStatement AccessGroupStatement(int OperatorCode);
SqlStatement TerminalStatement(const QString& station);
SqlStatement LastHistoryStatement(int OperatorCode, int terminal);
SqlStatement NextSequentialIdStatement(const QString& tableName, const QString& keyColumn);
// The audit entry takes the key drawn and the server's clock read just before it.
SqlStatement AuditLogStatement(int id, const QDateTime& when, int OperatorCode, const QString& text,
                               const QString& station, int historyCode, int accessGroup);

} // namespace scpc
