#pragma once

#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace scpc {

// One entry of the audit log as the reservation reads it.
struct AuditTrailEntry {
    int Id = 0;     // ID_LOG: drawn from the key generator, so later entries have larger keys
    QString Text;   // DADOS
    QDateTime When; // DH_ACAO, on the database server's clock
};

// The entries of one consultation (document and type) written within the repeat window, in the order the
// database found them (compare keys for which came later), and the server's clock when they were read.
struct AuditTrail {
    QList<AuditTrailEntry> Entries;
    QDateTime Now;
};

// The audit entry a reservation writes when the consultation may go.
struct ReservationEntry {
    int OperatorCode = 0;
    QString Text;
    QString Station;
    int HistoryCode = 0;
    int AccessGroup = 0;
};

// Decides from the trail whether the consultation may go now.
using ReservationRule = std::function<bool(const AuditTrail&)>;

// The reservation stopped before it wrote anything or sent anything, for a reason the operator is told as
// it stands: another station held the type for the whole wait, or the module is closing.
class ReservationStopped : public ScpcError {
public:
    using ScpcError::ScpcError;
};

// What the operator reads when another station held the consultation type for the whole wait.
extern const QString kReservationBusyMessage;

// How long a reservation waits for another station's hold on the consultation type: the environment's
// SCPC_RESERVATION_WAIT_SECONDS when it is a whole number from 1 to 32767 (the engine's
// limit), otherwise 10.
int ReservationWaitSeconds();

// The check and the reservation of one consultation as one step no other station can interleave: while
// the consultation type's catalogue row (personKind, code) is held locked, reads the audit trail of
// prefix, asks rule, and when it allows writes entry, committed together before the lock ends. The lock
// is waited for at most ReservationWaitSeconds(), with the calling thread's event loop turning. True
// when the entry was written; false when rule refused (nothing written). Raises ReservationStopped when
// the wait ran out or the application began to quit during it, ScpcError on a database failure; in
// every case nothing was written.
bool ReserveConsultation(const QString& prefix, const QString& personKind, const QString& code,
                         const ReservationEntry& entry, const ReservationRule& rule, const QString& DatabaseName);

// The statements the reservation runs, in its order, with the server's clock, the key generator and the
// audit entry's insert of DAO.Services.
SqlStatement ConsultationTypeLockStatement(const QString& personKind, const QString& code);
SqlStatement AuditTrailStatement(const QString& prefix);

} // namespace scpc
