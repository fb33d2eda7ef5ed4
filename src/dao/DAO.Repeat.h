#pragma once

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

// The entries of one consultation (document and type) written within the repeat window, smallest key
// first, and the server's clock when they were read.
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

// The check and the reservation of one consultation as one step no other station can interleave: in one
// transaction that holds the consultation type's catalogue row (personKind, code) locked, reads the
// audit trail of prefix, asks rule, and when it allows writes entry, all committed together. A station
// that waited on the lock while another reserved starts again and so sees that reservation. True when
// the entry was written; false when rule refused (nothing written). Raises ScpcError on a database
// failure, or when the lock could not be had after many tries.
bool ReserveConsultation(const QString& prefix, const QString& personKind, const QString& code,
                         const ReservationEntry& entry, const ReservationRule& rule, const QString& DatabaseName);

// The statements the reservation runs, in its order, with the server's clock, the key generator and the
// audit entry's insert of DAO.Services.
SqlStatement ConsultationTypeLockStatement(const QString& personKind, const QString& code);
SqlStatement AuditTrailStatement(const QString& prefix);

} // namespace scpc
