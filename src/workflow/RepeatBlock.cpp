/*
 * Decides whether a consultation may go to the bureau, judging by the result texts that follow its
 * prefix in the audit trail. The reservation hands its callback the trail, the callback gets a
 * verdict from it, and only a free verdict makes the callback return true. The same constants
 * build the entries and recognise them later, so changing a text also changes how entries already
 * stored are judged.
 */
#include "workflow/RepeatBlock.h"

#include "controller/Controller.Tools.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Services.h"
#include "scpc/socket/SocketTransport.h"
#include "scpc/xml/HttpTransport.h"

namespace scpc {

const QString kSentResult = QStringLiteral("Resultado:Enviada|");
const QString kFailedResult = QStringLiteral("Resultado:Falha na consulta|");

namespace {

// After the last wait has run out the page is still to be written and shown (a pause of 2 s) and the
// outcome written; a station asking meanwhile must still find the consultation pending.
constexpr int kOutcomeAllowanceMs = 30000;

// Has no closing bar, unlike its neighbours: OutcomeResult adds it when writing, while the judge
// matches the text with or without it.
const QString kConsultedResult = QStringLiteral("Resultado:Consultado");
const QString kNotConsultedResult = QStringLiteral("Resultado:Não Consultado|");
const QString kXmlTag = QStringLiteral("Via:XML|");
const QString kSocketTag = QStringLiteral("Via:Sock|");
constexpr qsizetype kAuditTextLimit = 4096;

} // namespace

QString ChannelTag(bool viaXml) {
    return viaXml ? kXmlTag : kSocketTag;
}

QString OutcomeResult(bool performed) {
    return performed ? kConsultedResult + u'|' : kNotConsultedResult;
}

int PendingWaitSeconds(bool viaXml) {
    qint64 ms = kOutcomeAllowanceMs;
    if (viaXml) {
        const XmlTimeouts t = CurrentXmlTimeouts();
        // Widened before adding, so that large time-outs cannot overflow an int.
        ms += qint64(t.SendMs) + t.AnswerMs;
    } else {
        const SocketTimeouts t = CurrentSocketTimeouts();
        ms += qint64(t.ConnectMs) + t.WriteMs + t.AnswerMs;
    }
    // Rounds up to whole seconds: 120000 ms gives 120, 120001 ms gives 121.
    return int((ms + 999) / 1000);
}

RepeatVerdict JudgeAuditTrail(const AuditTrail& trail, const QString& prefix, int* pendingSecondsLeft) {
    const AuditTrailEntry* pending = nullptr;
    int settledUpTo = 0;
    for (const AuditTrailEntry& entry : trail.Entries) {
        if (!entry.Text.startsWith(prefix))
            continue;
        const QString result = entry.Text.mid(prefix.size());
        // Ends the search at once: a performed consultation blocks whatever its key, even when a
        // later failure is in the trail.
        if (result.startsWith(kConsultedResult))
            return RepeatVerdict::Consulted;
        if (result.startsWith(kSentResult)) {
            if (!pending || entry.Id > pending->Id)
                pending = &entry;
        } else if (result.startsWith(kNotConsultedResult) || result.startsWith(kFailedResult)) {
            settledUpTo = std::max(settledUpTo, entry.Id);
        }
    }
    // With "Enviada" at key 7 and a failure at key 9 the way is free; a new "Enviada" at key 10 is
    // pending again.
    if (!pending || settledUpTo > pending->Id)
        return RepeatVerdict::Free;
    // The wait follows the channel the pending entry was sent by, not the caller's; without the
    // XML tag it is timed as socket.
    const bool viaXml = pending->Text.mid(prefix.size() + kSentResult.size()).startsWith(kXmlTag);
    // Both times are the server's: the entry took its clock when written, the trail when read.
    const qint64 left = qint64(PendingWaitSeconds(viaXml)) * 1000 - pending->When.msecsTo(trail.Now);
    if (left <= 0)
        return RepeatVerdict::Free;
    // Left untouched for the other verdicts. With a 270 s wait and an entry 100.4 s old, 169600 ms
    // remain, given as 170.
    if (pendingSecondsLeft)
        *pendingSecondsLeft = int((left + 999) / 1000);
    return RepeatVerdict::Pending;
}

ReservationOutcome ReserveOrRefuse(const QString& prefix, const QString& channelTag, const QString& personKind,
                                   const QString& code, int OperatorCode, const AuditContext& audit,
                                   const QString& DatabaseName) {
    // DADOS keeps at most this many characters: a longer prefix is compared as far as it is stored.
    const QString stored = Copy(prefix, 1, kAuditTextLimit);
    ReservationEntry entry;
    entry.OperatorCode = OperatorCode;
    entry.Text = prefix + kSentResult + channelTag;
    entry.Station = audit.Station;
    entry.HistoryCode = audit.HistoryCode;
    entry.AccessGroup = audit.AccessGroup;
    ReservationOutcome outcome;
    try {
        ReserveConsultation(
            stored, personKind, code, entry,
            [&stored, &outcome](const AuditTrail& trail) {
                // Starts afresh on each call, so no seconds from an earlier trail survive.
                outcome = {};
                outcome.Verdict = JudgeAuditTrail(trail, stored, &outcome.PendingSecondsLeft);
                return outcome.Verdict == RepeatVerdict::Free;
            },
            DatabaseName);
        return outcome;
    } catch (const ReservationStopped&) {
        // Caught ahead of ScpcError so that its message goes on without the text added below.
        throw;
    } catch (const ScpcError& error) {
        throw ScpcError(QStringLiteral("Não foi possível registrar a consulta no log de auditoria, e ela não foi "
                                       "enviada ao bureau. Tente novamente.") +
                        QChar(13) + QChar(13) + error.message());
    }
}

} // namespace scpc
