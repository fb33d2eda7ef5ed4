#include "dao/DAO.Repeat.h"

#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.RowLock.h"
#include "dao/DAO.Services.h"

#include <QDeadlineTimer>
#include <QSqlRecord>

#include <algorithm>
#include <chrono>

namespace scpc {

namespace {

// Two reservations that met on a row both write (the key generator's): Firebird reports an update
// conflict (a deadlock, in its codes); it is no failure, the step starts again.
bool ConcurrentReservation(const ScpcError& error) {
    const QString& text = error.message();
    return text.contains(QStringLiteral("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive);
}

// Each try waits only on a reservation that has just been committed by another station; many in a
// row mean a crowd of stations at once, and the operator is asked to try again.
constexpr int kReservationAttempts = 200;

} // namespace

// The lock statement's own wait; the reservation's other statements wait only on short holds.
constexpr int kDefaultReservationWaitSeconds = 10;

SqlStatement ConsultationTypeLockStatement(const QString& personKind, const QString& code) {
    return {QStringLiteral("select c.str_codigo_scpc "
                           "from tbl_tarifa_consulta_scpc c "
                           "where c.str_fisico_juridico = :str_fisico_juridico "
                           "and c.str_codigo_scpc = :str_codigo_scpc "
                           "with lock"),
            {{QStringLiteral("str_fisico_juridico"), personKind}, {QStringLiteral("str_codigo_scpc"), code}}};
}

// Found through the date index alone, in no order: asked for "order by id_log", Firebird 3 walks the
// log's whole key index in key order and tests every key against the hour's entries, which on a store's
// million entries costs more than the rest of the consultation's statements together. The rule goes by
// the entries' keys, not by their order. No index serves the text, so every entry of the hour is read:
// "starting with" compares the prefix as it stands ("%" and "_" in a description are plain characters)
// and costs a quarter less per entry than a LIKE pattern with its escapes.
SqlStatement AuditTrailStatement(const QString& prefix) {
    return {QStringLiteral("select l.id_log, l.dados, l.dh_acao "
                           "from tbl_log_auditoria l "
                           "where l.dados starting with :dados "
                           "and l.dh_acao between (current_timestamp - 0.0416) and current_timestamp"),
            {{QStringLiteral("dados"), prefix}}};
}

const QString kReservationBusyMessage = QStringLiteral(
    "Outra estação está consultando este tipo de consulta neste momento; tente novamente em alguns segundos.");

int ReservationWaitSeconds() {
    return int(NumberSetting("SCPC_RESERVATION_WAIT_SECONDS", 1, 32767, kDefaultReservationWaitSeconds));
}

bool ReserveConsultation(const QString& prefix, const QString& personKind, const QString& code,
                         const ReservationEntry& entry, const ReservationRule& rule, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    // One limit for the whole reservation, however many times it starts again.
    const QDeadlineTimer deadline{std::chrono::seconds{ReservationWaitSeconds()}};
    for (int attempt = 1;; ++attempt) {
        bool reserved = false;
        try {
            // Every reservation of this type takes the same row first, in a transaction of its own that
            // waits a bounded time: a station that froze holding it must not hold every other one for
            // as long as the server keeps its attachment.
            const int secondsLeft = int((std::max<qint64>(deadline.remainingTime(), 0) + 999) / 1000);
            const auto lock = LockRows(*connection, ConsultationTypeLockStatement(personKind, code), secondsLeft);
            // Started once the lock is held, so its snapshot has every reservation committed before: the
            // holder before us committed its entry before it let the row go.
            connection->Transaction([&] {
                AuditTrail trail;
                const auto clock = connection->Select(ServerClockStatement());
                if (!clock.isEmpty())
                    trail.Now = RecordColumn(clock.first(), QStringLiteral("DATAHORA")).toDateTime();
                for (const QSqlRecord& row : connection->Select(AuditTrailStatement(prefix)))
                    trail.Entries.append({RecordColumn(row, QStringLiteral("ID_LOG")).toInt(),
                                          RecordText(row, QStringLiteral("DADOS")),
                                          RecordColumn(row, QStringLiteral("DH_ACAO")).toDateTime()});
                if (!rule(trail))
                    return;
                // Drawn while the lock is held, so the entry's key is larger than that of every entry
                // the rule has just seen; on this connection, which saves one to the server.
                const auto key = connection->Select(
                    NextSequentialIdStatement(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG")));
                if (key.isEmpty() || key.first().value(0).isNull())
                    throw ScpcError(QStringLiteral("O gerador de chaves não devolveu um valor para "
                                                   "TBL_LOG_AUDITORIA.ID_LOG."));
                const int id = key.first().value(0).toInt();
                connection->Execute(AuditLogStatement(id, trail.Now, entry.OperatorCode, entry.Text, entry.Station,
                                                      entry.HistoryCode, entry.AccessGroup));
                reserved = true;
            });
            // The lock ends here, after the entry is committed.
            return reserved;
        } catch (const RowLockError& error) {
            switch (error.failure()) {
            case RowLockFailure::TimedOut:
                throw ReservationStopped(kReservationBusyMessage);
            case RowLockFailure::Interrupted:
                throw ReservationStopped(QStringLiteral("A consulta não foi enviada ao bureau: o módulo está sendo "
                                                        "encerrado."));
            case RowLockFailure::Conflict:
                // The row changed under a holder that committed rather than let go (a host program, say):
                // look again, within the same limit. Less than a second is no wait the engine can keep.
                if (deadline.remainingTime() < 1000)
                    throw ReservationStopped(kReservationBusyMessage);
                continue;
            case RowLockFailure::Failed:
                throw;
            }
        } catch (const ScpcError& error) {
            // The key generator's row is shared by every type: two stations drawing at once conflict.
            if (!ConcurrentReservation(error))
                throw;
            if (attempt >= kReservationAttempts)
                throw ScpcError(QStringLiteral("Não foi possível reservar a consulta: outras estações estão "
                                               "consultando o mesmo tipo neste momento. Nada foi enviado ao "
                                               "bureau; tente novamente. (%1)")
                                    .arg(error.message()));
        }
    }
}

} // namespace scpc
