#include "dao/DAO.RowLock.h"

#include "controller/NestedWait.h"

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
#include <thread>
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

void Check(const ISC_STATUS* status) {
    if (Failed(status))
        throw ErrorFrom(status);
}

// The attachment under a Qt connection: the Firebird driver hands it out as the client's own handle
// (a plain unsigned int on this platform, so the variant names it "uint").
isc_db_handle AttachmentOf(const QSqlDatabase& db) {
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    const QByteArray type = handle.typeName() ? QByteArray(handle.typeName()) : QByteArray();
    if ((type != "isc_db_handle" && type != "uint") || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        throw RowLockError(RowLockFailure::Failed,
                           QStringLiteral("Erro no banco de dados: a conexão não expõe o identificador do Firebird "
                                          "(tipo \"%1\").")
                               .arg(QString::fromLatin1(type)));
    isc_db_handle attachment = 0;
    std::memcpy(&attachment, handle.constData(), sizeof attachment);
    if (!attachment)
        throw RowLockError(RowLockFailure::Failed, QStringLiteral("Erro no banco de dados: a conexão está fechada."));
    return attachment;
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
    ~Statement() {
        if (handle) {
            ISC_STATUS_ARRAY status{};
            isc_dsql_free_statement(status, &handle, DSQL_drop);
        }
    }
};

// Runs on the worker: the statement's execution and the fetch of every row, which is where the engine
// waits for each row's lock. Only the client library's calls; nothing of Qt's connection.
struct LockRun {
    isc_tr_handle* transaction = nullptr;
    isc_stmt_handle* statement = nullptr;
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    ISC_STATUS_ARRAY status{};
    int rows = 0;

    void operator()() {
        if (isc_dsql_execute(status, transaction, statement, SQL_DIALECT_V6, in))
            return;
        for (;;) {
            const ISC_STATUS fetched = isc_dsql_fetch(status, statement, SQL_DIALECT_V6, out);
            if (fetched == 100) {
                std::memset(status, 0, sizeof status);
                return;
            }
            if (fetched)
                return;
            ++rows;
        }
    }
};

} // namespace

RowLock::~RowLock() {
    End();
}

void RowLock::End() {
    if (!m_transaction)
        return;
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = m_transaction;
    // A cancellation asked for just as the wait ended can still be pending on the attachment and stop
    // the first call that follows; the second one goes through. A transaction left open would keep
    // the lock and make the attachment refuse to close.
    for (int attempt = 0; attempt < 2 && transaction; ++attempt)
        isc_rollback_transaction(status, &transaction);
    m_transaction = transaction;
}

std::unique_ptr<RowLock> LockRows(DbConnection& connection, const SqlStatement& statement, int waitSeconds) {
    std::unique_ptr<RowLock> lock(new RowLock);
    isc_db_handle db = AttachmentOf(connection.Database());

    // Read committed, record versions: the statement reads the latest committed row and waits for a
    // holder, at most waitSeconds, instead of for ever as the driver's own transactions do.
    // The engine takes a lock time-out of 1 to 32767 seconds.
    const quint32 seconds = quint32(std::clamp(waitSeconds, 1, 32767));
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
    ISC_STATUS_ARRAY status{};
    isc_tr_handle transaction = 0;
    isc_start_transaction(status, &transaction, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
    Check(status);
    lock->m_transaction = transaction;

    QStringList names;
    const QByteArray sql = PositionalSql(statement.sql, names);
    Statement stmt;
    isc_dsql_allocate_statement(status, &db, &stmt.handle);
    Check(status);
    Sqlda out(1);
    isc_dsql_prepare(status, &transaction, &stmt.handle, 0, sql.constData(), SQL_DIALECT_V6, out.da());
    Check(status);
    if (out.da()->sqld > out.da()->sqln) {
        out = Sqlda(out.da()->sqld);
        isc_dsql_describe(status, &stmt.handle, SQL_DIALECT_V6, out.da());
        Check(status);
    }
    Buffers outBuffers;
    outBuffers.data.resize(size_t(out.da()->sqld));
    outBuffers.indicators.resize(size_t(out.da()->sqld));
    for (int i = 0; i < out.da()->sqld; ++i) {
        XSQLVAR& var = out.da()->sqlvar[i];
        outBuffers.data[size_t(i)] = QByteArray(var.sqllen + int(sizeof(short)) + 8, '\0');
        var.sqldata = outBuffers.data[size_t(i)].data();
        var.sqlind = &outBuffers.indicators[size_t(i)];
    }

    Sqlda in(int(names.size()));
    isc_dsql_describe_bind(status, &stmt.handle, SQL_DIALECT_V6, in.da());
    Check(status);
    if (in.da()->sqld != names.size())
        throw RowLockError(RowLockFailure::Failed,
                           QStringLiteral("Erro no banco de dados: a instrução pede %1 parâmetros e recebeu %2.")
                               .arg(in.da()->sqld)
                               .arg(names.size()));
    Buffers inBuffers;
    inBuffers.data.resize(size_t(names.size()));
    inBuffers.indicators.resize(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto found = std::find_if(statement.params.cbegin(), statement.params.cend(),
                                        [&](const auto& param) { return param.first == names[i]; });
        if (found == statement.params.cend())
            throw RowLockError(RowLockFailure::Failed,
                               QStringLiteral("Erro no banco de dados: parâmetro \"%1\" sem valor.").arg(names[i]));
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

    // The wait itself runs on a worker thread while this one keeps its event loop turning.
    LockRun run;
    run.transaction = &transaction;
    run.statement = &stmt.handle;
    run.in = in.da();
    run.out = out.da();
    std::atomic<bool> finished{false};
    QElapsedTimer waited;
    waited.start();
    NestedWait wait;
    {
        QObject wakeContext; // dies before the wait, taking a wake-up still queued with it
        std::thread worker([&] {
            run();
            finished = true;
            QMetaObject::invokeMethod(
                &wakeContext, [&wait] { wait.Wake(); }, Qt::QueuedConnection);
        });
        const bool woken = wait.Run();
        if (!woken && !finished) {
            ISC_STATUS_ARRAY cancelStatus{};
            fb_cancel_operation(cancelStatus, &db, fb_cancel_raise);
        }
        worker.join();
        if (!woken)
            throw RowLockError(RowLockFailure::Interrupted,
                               QStringLiteral("A espera pelo banco de dados foi interrompida: o módulo está sendo "
                                              "encerrado."));
    }
    if (Failed(run.status)) {
        RowLockError error = ErrorFrom(run.status);
        // A record lock that waited out its time-out is reported as an update conflict with the holder,
        // as one whose holder committed would be; the engine's timer is coarse (it may end a second
        // early), so a conflict that ended within the last second of the wait is taken as the time-out.
        if (error.failure() == RowLockFailure::Conflict && waited.elapsed() + 1000 >= qint64(seconds) * 1000)
            throw RowLockError(RowLockFailure::TimedOut, error.message());
        throw error;
    }
    lock->m_rows = run.rows;
    return lock;
}

} // namespace scpc
