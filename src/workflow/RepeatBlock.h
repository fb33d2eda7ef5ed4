#pragma once

#include "dao/DAO.Repeat.h"

#include <QString>

namespace scpc {

// Result texts of our own in the audit log, in the same "Resultado:...|" form as the others, so an entry
// reads prefix + result + channel tag ("Via:XML|" or "Via:Sock|"):
// - written, before anything leaves for the bureau, by the step that reserves the consultation;
extern const QString kSentResult; // "Resultado:Enviada|"
// - written when the channel fails after the reservation (transport failure, time-out, an answer that
//   cannot be read): the consultation may be tried again at once.
extern const QString kFailedResult; // "Resultado:Falha na consulta|"

// "Via:XML|" or "Via:Sock|": the channel tag that ends every result entry of an attempt.
QString ChannelTag(bool viaXml);
// "Resultado:Consultado|" or "Resultado:Não Consultado|": the result entry once the channel has answered.
QString OutcomeResult(bool performed);

// How long after its "Enviada" entry a consultation may still be answered: the channel's bounded waits
// (connection, sending, the answer) plus an allowance for showing the page and writing its outcome.
// XML: 30 + 60 + 30 s; socket: 30 + 30 + 180 + 30 s, with the waits in force.
int PendingWaitSeconds(bool viaXml);

enum class RepeatVerdict {
    Free,      // may be consulted now
    Consulted, // "Resultado:Consultado" within the repeat window (the one-hour rule)
    Pending,   // sent within its channel's wait, with no outcome after it
};

// What the trail of one consultation says. prefix is the text every entry of the trail begins with.
// Entries are compared by key, whatever their order: an "Enviada" is settled by any outcome ("Consultado", "Não
// Consultado", a failure) with a larger key; refused repeats settle nothing. For a pending one,
// pendingSecondsLeft (when given) gets the seconds until it stops counting, rounded up.
RepeatVerdict JudgeAuditTrail(const AuditTrail& trail, const QString& prefix, int* pendingSecondsLeft = nullptr);

// What the reservation came to: Free when the consultation may go (its "Enviada" entry written);
// otherwise the verdict that refused it, and for a pending one the seconds before a retry may go.
struct ReservationOutcome {
    RepeatVerdict Verdict = RepeatVerdict::Free;
    int PendingSecondsLeft = 0;
    bool Reserved() const { return Verdict == RepeatVerdict::Free; }
};

struct AuditContext;

// The repeat check and the reservation as one step: Reserved() when the consultation may go, its
// "Enviada" entry (prefix + kSentResult + channelTag) being written by then; refused when a performed
// consultation within the hour or one still waiting for its answer stands in the way. A database
// failure raises: nothing may leave without its entry. ReservationStopped (the type held elsewhere for
// the whole wait, the module closing) is raised as it is, its message meant for the operator.
ReservationOutcome ReserveOrRefuse(const QString& prefix, const QString& channelTag, const QString& personKind,
                                   const QString& code, int OperatorCode, const AuditContext& audit,
                                   const QString& DatabaseName);

} // namespace scpc
