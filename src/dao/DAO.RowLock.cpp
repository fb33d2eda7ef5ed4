#include "dao/DAO.RowLock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

namespace scpc {

namespace {

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int) && sizeof(isc_tr_handle) == sizeof(unsigned int),
              "the Firebird client's handles are kept as unsigned int");

constexpr short kCharsetUtf8 = 4;

// The codes of a status vector, primary and secondary, walking over their arguments.
bool HasCode(const ISC_STATUS* status, ISC_STATUS code) {
    const ISC_STATUS* p = status;
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds && *p == code)
            return true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

QString StatusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromUtf8(buffer);
    return parts.join(QStringLiteral("; "));
}

bool Failed(const ISC_STATUS* status) {
    return status[0] == 1 && status[1] != 0;
}

RowLockError ErrorFrom(const ISC_STATUS* status) {
    const QString text = QStringLiteral("Erro no banco de dados: %1").arg(StatusText(status));
    if (HasCode(status, isc_lock_timeout))
        return {RowLockFailure::TimedOut, text};
    if (HasCode(status, isc_cancelled))
        return {RowLockFailure::Interrupted, text};
    if (HasCode(status, isc_update_conflict) || HasCode(status, isc_deadlock) || HasCode(status, isc_lock_conflict))
        return {RowLockFailure::Conflict, text};
    return {RowLockFailure::Failed, text};
}

// The client library binds parameters by position: ":name" becomes "?", and the names are kept in
// their order. Text between quotes is left alone.
QByteArray PositionalSql(const QString& sql, QStringList& names) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
                ++end;
            names << sql.mid(i + 1, end - i - 1);
            out += u'?';
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

struct Sqlda {
    explicit Sqlda(int count) : bytes(XSQLDA_LENGTH(std::max(count, 1))) {
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(std::max(count, 1));
    }
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(bytes.data()); }
    std::vector<char> bytes;
};

// Buffers an XSQLDA's variables point at.
struct Buffers {
    std::vector<QByteArray> data;
    std::vector<short> indicators;
};

// The statement's handle, dropped on every path; it must go before its transaction ends.
struct Statement {
    isc_stmt_handle handle = 0;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { Drop(); }
    void Drop() {
        if (handle) {
            ISC_STATUS_ARRAY status{};
            isc_dsql_free_statement(status, &handle, DSQL_drop);
        }
        handle = 0;
    }
};

} // namespace

RowLock::~RowLock() {
    End();
}

void RowLock::End() {
    if (!m_transaction || !m_connection)
        return;
    auto transaction = std::make_shared<isc_tr_handle>(m_transaction);
    m_transaction = 0;
    try {
        m_connection->Run([transaction] {
            ISC_STATUS_ARRAY status{};
            // A cancellation asked for just as the wait ended can still be pending on the attachment and
            // stop the first call that follows; the second one goes through. A transaction left open
            // would keep the lock and make the attachment refuse to close.
            for (int attempt = 0; attempt < 2 && *transaction; ++attempt)
                isc_rollback_transaction(status, transaction.get());
        });
    } catch (...) {
        // A server that does not answer has lost the attachment, and the lock with it.
    }
}

namespace {

// Everything one lock's statement needs, owned by the task that runs it: a call given up on its bound
// may come back later, and must find its buffers still there.
struct LockJob {
    isc_db_handle db = 0;
    QByteArray sql;
    QStringList names;
    SqlParams params;
    quint32 seconds = 1;
    isc_tr_handle transaction = 0;
    Statement stmt;
    Sqlda out{1};
    Sqlda in{1};
    Buffers outBuffers;
    Buffers inBuffers;
    ISC_STATUS_ARRAY status{};
    int rows = 0;
    qint64 waitedMs = 0;
    std::optional<RowLockError> failure;

    void Fail() { failure = ErrorFrom(status); }
    // The statement's preparation; false (with failure set) when the database refused a step.
    bool Prepare();
    void Run();
};

bool LockJob::Prepare() {
    // Read committed, record versions: the statement reads the latest committed row and waits for a
    // holder, at most seconds, instead of for ever as the driver's own transactions do.
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_read_committed,
                        isc_tpb_rec_version,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout,
                        4,
                        char(seconds & 0xff),
                        char((seconds >> 8) & 0xff),
                        char((seconds >> 16) & 0xff),
                        char((seconds >> 24) & 0xff)};
    if (isc_start_transaction(status, &transaction, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb))
        return Fail(), false;
    if (isc_dsql_allocate_statement(status, &db, &stmt.handle))
        return Fail(), false;
    if (isc_dsql_prepare(status, &transaction, &stmt.handle, 0, sql.constData(), SQL_DIALECT_V6, out.da()))
        return Fail(), false;
    if (out.da()->sqld > out.da()->sqln) {
        out = Sqlda(out.da()->sqld);
        if (isc_dsql_describe(status, &stmt.handle, SQL_DIALECT_V6, out.da()))
            return Fail(), false;
    }
    outBuffers.data.resize(size_t(out.da()->sqld));
    outBuffers.indicators.resize(size_t(out.da()->sqld));
    for (int i = 0; i < out.da()->sqld; ++i) {
        XSQLVAR& var = out.da()->sqlvar[i];
        outBuffers.data[size_t(i)] = QByteArray(var.sqllen + int(sizeof(short)) + 8, '\0');
        var.sqldata = outBuffers.data[size_t(i)].data();
        var.sqlind = &outBuffers.indicators[size_t(i)];
    }

    in = Sqlda(int(names.size()));
    if (isc_dsql_describe_bind(status, &stmt.handle, SQL_DIALECT_V6, in.da()))
        return Fail(), false;
    if (in.da()->sqld != names.size()) {
        failure = RowLockError(RowLockFailure::Failed,
                               QStringLiteral("Erro no banco de dados: a instrução pede %1 parâmetros e recebeu %2.")
                                   .arg(in.da()->sqld)
                                   .arg(names.size()));
        return false;
    }
    inBuffers.data.resize(size_t(names.size()));
    inBuffers.indicators.resize(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto found =
            std::find_if(params.cbegin(), params.cend(), [&](const auto& param) { return param.first == names[i]; });
        if (found == params.cend()) {
            failure = RowLockError(RowLockFailure::Failed,
                                   QStringLiteral("Erro no banco de dados: parâmetro \"%1\" sem valor.").arg(names[i]));
            return false;
        }
        // Every value goes as text in the attachment's character set; the engine converts it to the
        // column's type as it would a literal.
        XSQLVAR& var = in.da()->sqlvar[i];
        inBuffers.data[size_t(i)] = found->second.toString().toUtf8();
        inBuffers.indicators[size_t(i)] = found->second.isNull() ? -1 : 0;
        var.sqltype = SQL_TEXT + 1;
        var.sqlsubtype = kCharsetUtf8;
        var.sqlscale = 0;
        var.sqllen = short(inBuffers.data[size_t(i)].size());
        var.sqldata = inBuffers.data[size_t(i)].data();
        var.sqlind = &inBuffers.indicators[size_t(i)];
    }
    return true;
}

// The statement's execution and the fetch of every row, which is where the engine waits for each row's
// lock. Only the client library's calls; nothing of Qt's connection.
void LockJob::Run() {
    if (!Prepare()) {
        stmt.Drop(); // here, not wherever the job happens to be let go
        return;
    }
    QElapsedTimer waited;
    waited.start();
    const auto finish = [&] {
        waitedMs = waited.elapsed();
        // The statement's handle goes before its transaction ends.
        stmt.Drop();
        if (Failed(status))
            Fail();
    };
    if (isc_dsql_execute(status, &transaction, &stmt.handle, SQL_DIALECT_V6, in.da()))
        return finish();
    for (;;) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt.handle, SQL_DIALECT_V6, out.da());
        if (fetched == 100) {
            std::memset(status, 0, sizeof status);
            return finish();
        }
        if (fetched)
            return finish();
        ++rows;
    }
}

} // namespace

std::unique_ptr<RowLock> LockRows(DbConnection& connection, const SqlStatement& statement, int waitSeconds) {
    std::unique_ptr<RowLock> lock(new RowLock);
    if (!connection.Attachment())
        throw RowLockError(RowLockFailure::Failed, QStringLiteral("Erro no banco de dados: a conexão está fechada."));

    auto job = std::make_shared<LockJob>();
    job->db = connection.Attachment();
    // The engine takes a lock time-out of 1 to 32767 seconds.
    job->seconds = quint32(std::clamp(waitSeconds, 1, 32767));
    job->sql = PositionalSql(statement.sql, job->names);
    job->params = statement.params;

    // The lock's wait is the engine's; the statement wait of the connection comes on top of it, for a
    // server that stops answering meanwhile. A module closing during the wait cancels it at once.
    try {
        connection.Run([job] { job->Run(); }, int(job->seconds), OnQuit::Cancel,
                       [db = job->db] {
                           ISC_STATUS_ARRAY cancelStatus{};
                           isc_db_handle handle = db;
                           fb_cancel_operation(cancelStatus, &handle, fb_cancel_raise);
                       });
    } catch (const DatabaseCallInterrupted&) {
        // Cancelled in the engine, the transaction is still open on a live attachment: it must be
        // rolled back, or the attachment could not close.
        if (!connection.m_thread->Stuck()) {
            lock->m_connection = &connection;
            lock->m_transaction = job->transaction;
        }
        throw RowLockError(RowLockFailure::Interrupted,
                           QStringLiteral("A espera pelo banco de dados foi interrompida: o módulo está sendo "
                                          "encerrado."));
    }
    // From here the transaction is ours to end, whatever the statement did.
    lock->m_connection = &connection;
    lock->m_transaction = job->transaction;
    if (job->failure) {
        const RowLockError error = *job->failure;
        // A record lock that waited out its time-out is reported as an update conflict with the holder,
        // as one whose holder committed would be; the engine's timer is coarse (it may end a second
        // early), so a conflict that ended within the last second of the wait is taken as the time-out.
        if (error.failure() == RowLockFailure::Conflict && job->waitedMs + 1000 >= qint64(job->seconds) * 1000)
            throw RowLockError(RowLockFailure::TimedOut, error.message());
        throw error;
    }
    lock->m_rows = job->rows;
    return lock;
}

} // namespace scpc
