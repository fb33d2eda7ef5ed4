#include "workflow/Pipeline.h"

#include "controller/FailureText.h"
#include "controller/NestedWait.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "workflow/ChannelSocket.h"
#include "workflow/ChannelXml.h"
#include "workflow/ComplementCollection.h"
#include "workflow/Dialogs.h"
#include "workflow/DocumentRules.h"
#include "workflow/RepeatBlock.h"
#include "workflow/RequestLog.h"

#include <algorithm>

namespace scpc {

const QString kRepeatRefusedResult = QStringLiteral("Resultado:Bloqueio por execução em sequencia|");

namespace {

const QString kCustomerLookupFailed =
    QStringLiteral("Não foi possível procurar o cliente no banco de dados do sistema, e a consulta não foi enviada "
                   "ao bureau.");

const QString kDecisionNotWrittenHint =
    QStringLiteral("A decisão não foi gravada. Tente novamente ou feche a janela para sair sem gravá-la.");

QString MissingRowMessage(int consultationId) {
    return QStringLiteral("A consulta %1 não foi encontrada no banco de dados do sistema e a decisão não foi "
                          "gravada. Avise o responsável pelo sistema; a janela pode ser fechada.")
        .arg(consultationId);
}

// The attempt's entry in the host's audit log; one the database does not take goes to the request log.
void Audit(const ConsultationRun& run, const AuditContext& audit, const QString& text, bool viaXml) {
    const QString failure = WriteAuditLog(run.Launch().OperatorCode, text, run.Launch().DatabaseName, audit.Station,
                                          audit.HistoryCode, audit.AccessGroup);
    if (!failure.isEmpty())
        LogUnwrittenAudit(viaXml ? QStringLiteral("XML") : QStringLiteral("Socket"), text, failure);
}

DecisionWriter& decisionWriter() {
    static DecisionWriter writer = &WriteConsultationRecord;
    return writer;
}

} // namespace

DecisionWriter CurrentDecisionWriter() {
    return decisionWriter();
}

ScopedDecisionWriter::ScopedDecisionWriter(DecisionWriter writer) : ScopedSeam(decisionWriter(), std::move(writer)) {}

QString AuditPrefix(const QString& documentText, const QString& chosenItem) {
    return QStringLiteral("CPF/CNPJ:") + documentText + u'|' + QStringLiteral("Consulta:") + chosenItem + u'|';
}

QString RepeatRefusedMessage(const QString& documentText, const QString& chosenItem) {
    return QStringLiteral("Atenção!") + QChar(13) + QChar(13) + QStringLiteral("Não é permitido consultar o mesmo ") +
           u'"' + QStringLiteral("CPF/CNPJ:") + documentText + u'"' + QStringLiteral(", ") +
           QStringLiteral("para mesmo código de consulta ") + u'"' + chosenItem + u'"' +
           QStringLiteral(" dentro do período de 1 hora !!!");
}

QString PendingElsewhereMessage(const QString& documentText, const QString& chosenItem, int secondsLeft) {
    const int minutes = std::max(1, (secondsLeft + 59) / 60);
    return QStringLiteral("Atenção!") + QChar(13) + QChar(13) + QStringLiteral("O ") + u'"' +
           QStringLiteral("CPF/CNPJ:") + documentText + u'"' + QStringLiteral(", para o código de consulta ") + u'"' +
           chosenItem + u'"' + QStringLiteral(", está sendo consultado em outra estação; tente novamente em até ") +
           (minutes == 1 ? QStringLiteral("1 minuto.") : QStringLiteral("%1 minutos.").arg(minutes));
}

bool RunConsultation(ConsultationRun& run, ConsultationView& view) {
    const QString prefix = AuditPrefix(run.DocumentText, run.ChosenTypeItem);
    const QString& database = run.Launch().DatabaseName;
    const AuditContext audit = ResolveAuditContext(run.Launch().OperatorCode, database);

    if (!run.QueryTypes.HasCurrent())
        throw ScpcError(kNoQueryTypeMessage);
    const QueryType& type = run.QueryTypes.Current();
    const bool viaXml = type.str_viaxml;
    const QString channelTag = ChannelTag(viaXml);

    // The check and the "Enviada" entry in one step: of several stations asking at once exactly one gets
    // through, and nothing leaves for the bureau without its entry.
    // A station that waited too long for another one's hold on the type raises, and nothing is written:
    // the operator may try again at once.
    const ReservationOutcome reservation = ReserveOrRefuse(
        prefix, channelTag, type.str_fisico_juridico, type.str_codigo_scpc, run.Launch().OperatorCode, audit, database);
    if (!reservation.Reserved()) {
        ShowAlert(view.Owner(),
                  reservation.Verdict == RepeatVerdict::Pending
                      ? PendingElsewhereMessage(run.DocumentText, run.ChosenTypeItem, reservation.PendingSecondsLeft)
                      : RepeatRefusedMessage(run.DocumentText, run.ChosenTypeItem),
                  AlertKind::Error);
        Audit(run, audit, prefix + kRepeatRefusedResult, viaXml);
        return false;
    }

    const quint64 interruptionsBefore = NestedWait::Interruptions();
    bool performed = false;
    try {
        performed = viaXml ? ConsultViaXml(run, view) : ConsultarSocket(run, view);
    } catch (...) {
        // A failure frees the consultation for another try at once. A module closing in the middle of the
        // exchange writes nothing: the bureau may still answer, and its "Enviada" entry keeps the next
        // station waiting until the channel's wait has passed.
        if (NestedWait::Interruptions() == interruptionsBefore)
            Audit(run, audit, prefix + kFailedResult + channelTag, viaXml);
        throw;
    }

    Audit(run, audit, prefix + OutcomeResult(performed) + channelTag, viaXml);
    return performed;
}

void ConsultarClicked(ConsultationRun& run, ConsultationView& view) {
    if (run.wUmClick)
        return;
    try {
        // Read from the window once: every later step, the audit entry included, takes them from the run.
        run.DocumentText = view.DocumentText();
        run.DocumentIsCpf = view.DocumentIsCpf();
        run.ChosenTypeItem = view.ChosenQueryTypeText();
        run.DocumentDigits = ValidateDocument(run.DocumentText, run.DocumentIsCpf);
        if (!run.QueryTypes.HasCurrent())
            throw ScpcError(kNoQueryTypeMessage);

        ResetComplementData(run.Complement);
        run.CustomerCode.clear();
        try {
            run.CustomerKnown = LookUpCustomer(run.Launch().DatabaseName, run.DocumentDigits, run.DocumentIsCpf,
                                               run.Complement, run.CustomerCode);
        } catch (const ScpcError& error) {
            // The cause alone would not say how far the consultation got: nothing has left yet.
            throw ScpcError(kCustomerLookupFailed + QChar(13) + QChar(13) + error.message());
        }
        // The host learns which of its customers was consulted. A lookup that finds nobody leaves the
        // code an earlier attempt of this run found, as every other value of the row is kept.
        if (run.CustomerKnown)
            run.Record.str_cad_codigo = run.CustomerCode;

        if (NeedsComplement(run.QueryTypes.Current()) && !CollectComplement(view.Owner(), run))
            return;

        if (RunConsultation(run, view)) {
            view.SetCloseMinimiseEnabled(false);
            view.ShowPage(WorkflowPage::Decision, SlideDirection::Normal);
        } else {
            run.wUmClick = false;
        }
    } catch (...) {
        // Whatever it was (the bureau, the database, memory running out), the window stays usable for
        // another try and the row is still marked when it closes.
        run.wUmClick = false;
        ShowFailure(view.Owner(), FailureText());
    }
}

bool RecordDecision(ConsultationRun& run, ConsultationView& view, const QString& confirmationText,
                    const QString& decisionLetter) {
    // A decision already in the host's row is final: a click queued behind the first one writes nothing.
    if (run.DecisionWritten)
        return true;
    try {
        if (!RunDecisionConfirmation(view.Owner(), confirmationText))
            return false;
        run.Record.str_definicao = decisionLetter;
        if (CurrentDecisionWriter()(run.Record, run.Launch().ConsultationId, run.Launch().DatabaseName) == 0) {
            // The host's row is gone (or was never made): the decision cannot be kept anywhere, and the
            // operator must not be trapped on a page whose only way out is writing it.
            ShowAlert(view.Owner(), MissingRowMessage(run.Launch().ConsultationId), AlertKind::Error);
            view.SetCloseMinimiseEnabled(true);
            return false;
        }
        run.DecisionWritten = true;
        return true;
    } catch (...) {
        // Whatever made the write fail may last (the database gone, a value it refuses, memory short):
        // the operator can try again, or leave, which marks the row processed without a decision.
        ShowFailure(view.Owner(), FailureText() + QChar(13) + QChar(13) + kDecisionNotWrittenHint);
        view.SetCloseMinimiseEnabled(true);
        return false;
    }
}

} // namespace scpc
