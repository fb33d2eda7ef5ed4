/*
 * Reads configuration values, tells the time by the database server, draws keys and writes entries
 * to the audit log. Each reading or writing function asks TConnection for a connection by database
 * alias and runs a statement built by a separate function, so the SQL can be checked without a
 * database. WriteAuditLog chains the others: it draws a key, reads the server's clock, then
 * inserts. The local clock, the cached date and the clock statement are process-wide values behind
 * accessor functions, and the scoped classes replace the first and the last of them for tests.
 */
#include "dao/DAO.Services.h"

#include "dao/DAO.Connection.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"

#include <QSqlRecord>

namespace scpc {

namespace {

const QString kConfigWhere = QStringLiteral("from   TBL_CONFIGURACAO \n"
                                            "where  N_CODIGOCONFIGURACAO = :CodigoConfiguracao ");

// column is spliced into the SQL text because a column name cannot be a bound parameter, so pass
// only fixed names, as the two callers do. The code is bound as a 16-bit number and must fit in
// 32767.
SqlStatement configStatement(const QString& column, int code) {
    return {QStringLiteral("select ") + column + QStringLiteral(" \n") + kConfigWhere,
            {{QStringLiteral("CodigoConfiguracao"), QVariant::fromValue(qint16(code))}}};
}

QList<QSqlRecord> selectConfig(const SqlStatement& statement, const QString& alias) {
    auto connection = TConnection::CreateConnection(alias);
    return connection->Select(statement);
}

// An empty function means no replacement is in force, and localNow then reads the system clock.
LocalClock& localClock() {
    static LocalClock clock;
    return clock;
}

QDateTime localNow() {
    return localClock() ? localClock()() : QDateTime::currentDateTime();
}

QDate& cachedDate() {
    static QDate date; // null: before 1900, so the first CachedDate call asks the server
    return date;
}

const QDate kFirstValidDate(1900, 1, 1);
// A time of day without a date is carried, like the platform does, on its zero date.
const QDate kZeroDate(1899, 12, 30);

// ServerClock looks the columns up by the names DataHora, Data and Hora, so a replacement
// statement has to keep these aliases. Without Data every row counts as unusable.
QString& clockStatement() {
    static QString sql = QStringLiteral(
        "select current_timestamp as DataHora, current_date as Data, current_time as Hora from rdb$database");
    return sql;
}

// The fallback's counterpart of what the server would have answered, in the same shape for each
// kind. It leaves the cached date alone, so a date taken from this machine is never kept as the
// server's.
QDateTime localValue(ClockKind kind) {
    const QDateTime now = localNow();
    switch (kind) {
    case ClockKind::DateTime:
        return now;
    case ClockKind::Time:
        return QDateTime(kZeroDate, now.time());
    default:
        return QDateTime(now.date(), QTime(0, 0));
    }
}

} // namespace

SqlStatement ConfigTextStatement(int code) {
    return configStatement(QStringLiteral("STR_RESPOTA"), code);
}

SqlStatement ConfigFloatStatement(int code) {
    return configStatement(QStringLiteral("N_RESPOSTAFLOAT"), code);
}

// A missing row and a null column both come back as an empty string, so callers cannot tell them
// apart.
QString ReadConfigText(int code, const QString& DatabaseName) {
    const auto rows = selectConfig(ConfigTextStatement(code), DatabaseName);
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

int ReadConfigFloat(int code, const QString& DatabaseName) {
    const auto rows = selectConfig(ConfigFloatStatement(code), DatabaseName);
    // The cast drops the fraction towards zero: 12.9 gives 12 and -1.5 gives -1. A null column
    // gives 0, like a missing row.
    if (rows.isEmpty())
        return 0;
    // Only the integer part of the stored number means anything to the codes we read.
    return static_cast<int>(rows.first().value(0).toDouble());
}

ScopedLocalClock::ScopedLocalClock(LocalClock clock) : ScopedSeam(localClock(), std::move(clock)) {
    ResetServerClockCacheForTesting();
}

// This body runs before the base class's destructor.
ScopedLocalClock::~ScopedLocalClock() {
    ResetServerClockCacheForTesting();
}

// The cached date is left as it is, so a CachedDate call may be answered without running sql at
// all. Call ResetServerClockCacheForTesting first when the statement has to run.
ScopedServerClockStatement::ScopedServerClockStatement(const QString& sql) : ScopedSeam(clockStatement(), sql) {}

void ResetServerClockCacheForTesting() {
    cachedDate() = QDate();
}

SqlStatement ServerClockStatement() {
    return {clockStatement(), {}};
}

QDateTime ServerClock(ClockKind kind, const QString& DatabaseName) {
    if (kind == ClockKind::CachedDate) {
        const QDate cached = cachedDate();
        // With 10 May cached, calls made while this machine also says 10 May return that midnight
        // without a query. Once the local date turns to 11 May the comparison fails and the server
        // is asked again.
        if (cached.isValid() && cached >= kFirstValidDate && cached == localNow().date())
            return QDateTime(cached, QTime(0, 0));
        kind = ClockKind::Date;
    }

    auto connection = TConnection::CreateConnection(DatabaseName);
    // Data is checked whatever kind was asked for, since a row with a null or pre-1900 date is
    // taken as a bad answer as a whole, its time included. Only the date branch refreshes the
    // cache.
    auto serverValue = [&](const QSqlRecord& row) -> std::optional<QDateTime> {
        const QDate date = row.value(QStringLiteral("DATA")).toDate();
        if (!date.isValid() || date < kFirstValidDate)
            return std::nullopt;
        switch (kind) {
        case ClockKind::DateTime:
            return row.value(QStringLiteral("DATAHORA")).toDateTime();
        case ClockKind::Time:
            return QDateTime(kZeroDate, row.value(QStringLiteral("HORA")).toTime());
        default:
            cachedDate() = date;
            return QDateTime(date, QTime(0, 0));
        }
    };

    auto rows = connection->Select(ServerClockStatement());
    if (!rows.isEmpty())
        if (auto value = serverValue(rows.first()))
            return *value;

    // The server gave no usable date: ask again a few times before trusting this machine's clock.
    QDateTime result;
    // Up to three more queries follow the first, with no pause between them. Only an empty or
    // unusable answer leads to the local clock; an exception from Select leaves the function at
    // once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        rows = connection->Select(ServerClockStatement());
        if (!rows.isEmpty())
            if (auto value = serverValue(rows.first()))
                return *value;
        result = localValue(kind);
    }
    return result;
}

SqlStatement AccessGroupStatement(int OperatorCode) {
    return {QStringLiteral("select o.n_codigogrupoacesso \n"
                           "from tbl_operador o \n"
                           "where o.n_codigooperador = :n_codigooperador "),
            {{QStringLiteral("n_codigooperador"), OperatorCode}}};
}

SqlStatement TerminalStatement(const QString& station) {
    return {QStringLiteral("select T.n_codigoterminal, \n"
                           "       T.str_descricao \n"
                           "from TBL_CADASTROTERMINAL T \n"
                           "where t.str_descricao = :str_descricao "),
            {{QStringLiteral("str_descricao"), station}}};
}

// Max without a group by returns one row even when nothing matches, holding null, which the
// caller's toInt turns into 0.
SqlStatement LastHistoryStatement(int OperatorCode, int terminal) {
    return {QStringLiteral("select Max(h.n_codigohistorico) as codigohistorico \n"
                           "from tbl_historico h \n"
                           "where h.n_codigooperacao = 188 \n"
                           "  and h.n_codigooperador = :n_codigooperador \n"
                           "  and h.n_codigoterminal = :n_codigoterminal "),
            {{QStringLiteral("n_codigooperador"), OperatorCode}, {QStringLiteral("n_codigoterminal"), terminal}}};
}

// The order matters: the history lookup needs the terminal code found from the station name. Each
// field is stored as soon as it is read, so a failure in a later query keeps the earlier ones. An
// unknown station searches the history with terminal 0.
AuditContext ResolveAuditContext(int OperatorCode, const QString& DatabaseName) {
    AuditContext context;
    context.Station = ComputerName();
    try {
        auto connection = TConnection::CreateConnection(DatabaseName);
        auto rows = connection->Select(AccessGroupStatement(OperatorCode));
        if (!rows.isEmpty())
            context.AccessGroup = rows.first().value(0).toInt();

        rows = connection->Select(TerminalStatement(context.Station));
        const int terminal = rows.isEmpty() ? 0 : rows.first().value(0).toInt();

        rows = connection->Select(LastHistoryStatement(OperatorCode, terminal));
        if (!rows.isEmpty())
            context.HistoryCode = rows.first().value(0).toInt();
    } catch (...) {
        // Bookkeeping only: what was found so far is kept and the consultation goes on.
    }
    return context;
}

SqlStatement AuditLogStatement(int id, const QDateTime& when, int OperatorCode, const QString& text,
                               const QString& station, int historyCode, int accessGroup) {
    // Text beyond 4096 characters and station names beyond 100 are cut here. As an example of the
    // operator's wrap, 40000 is stored as -25536 and 70000 as 4464.
    return {QStringLiteral("insert into TBL_LOG_AUDITORIA \n"
                           "(ID_LOG, OPERACAO, DADOS, N_CODIGOOPERADOR, N_CODIGOGRUPO, DH_ACAO, Estacao, Modulo, "
                           "N_CODIGOHISTORICO, STR_FORMULARIO) \n"
                           "values \n"
                           "(:ID_LOG, 'O', :DADOS, :N_CODIGOOPERADOR, :N_CODIGOGRUPO, :DH_ACAO, :Estacao, 'Consulta "
                           "SCPC', :N_CODIGOHISTORICO, 'frmSerasa') "),
            {{QStringLiteral("ID_LOG"), id},
             {QStringLiteral("DADOS"), text.left(4096)},
             // The host keeps the operator as a 16-bit number; larger codes wrap as they always have.
             {QStringLiteral("N_CODIGOOPERADOR"), QVariant::fromValue(qint16(OperatorCode))},
             {QStringLiteral("N_CODIGOGRUPO"), accessGroup},
             {QStringLiteral("DH_ACAO"), when},
             {QStringLiteral("Estacao"), station.left(100)},
             {QStringLiteral("N_CODIGOHISTORICO"), historyCode}}};
}

QString WriteAuditLog(int OperatorCode, const QString& text, const QString& DatabaseName, const QString& station,
                      int historyCode, int accessGroup) {
    // The audit entry must never stop a consultation.
    try {
        auto connection = TConnection::CreateConnection(DatabaseName);
        // Key and time are both obtained before the insert, so a failure in either means no insert
        // is tried. The time may be this machine's when ServerClock had to fall back.
        const int id = NextSequentialId(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG"), DatabaseName);
        const QDateTime when = ServerClock(ClockKind::DateTime, DatabaseName);
        connection->Execute(AuditLogStatement(id, when, OperatorCode, text, station, historyCode, accessGroup));
        return QString();
    } catch (const ScpcError& error) {
        // ScpcError is caught ahead of std::exception so that its message is returned as the
        // QString it already is, without decoding what() from the local 8-bit encoding.
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

// The table and column names are bound as text values here, since the generator procedure takes
// them as arguments.
SqlStatement NextSequentialIdStatement(const QString& tableName, const QString& keyColumn) {
    return {QStringLiteral(
                "Select RN_ID_SEQUENCIAL from STD_GENERATOR_ID_CHAR(:str_nome_tabela, :str_chave_primaria, '' );"),
            {{QStringLiteral("str_nome_tabela"), tableName}, {QStringLiteral("str_chave_primaria"), keyColumn}}};
}

int NextSequentialId(const QString& tableName, const QString& keyColumn, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    const auto rows = connection->Select(NextSequentialIdStatement(tableName, keyColumn));
    // Null is tested apart from a missing row because toInt would turn it into 0, which would pass
    // for a real key. Inside WriteAuditLog this exception becomes the returned reason.
    if (rows.isEmpty() || rows.first().value(0).isNull())
        throw ScpcError(
            QStringLiteral("O gerador de chaves não devolveu um valor para %1.%2.").arg(tableName, keyColumn));
    return rows.first().value(0).toInt();
}

} // namespace scpc
