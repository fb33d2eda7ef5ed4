#pragma once

#include "controller/ScopedSeam.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

#include <functional>

namespace scpc {

// The repeat window's refusal, written to the audit log in place of a result.
extern const QString kRepeatRefusedResult;

// "CPF/CNPJ:<document as shown>|Consulta:<chosen item>|": what every audit entry of an attempt starts with.
QString AuditPrefix(const QString& documentText, const QString& chosenItem);

// The operator's message for a repeat refused within the hour.
QString RepeatRefusedMessage(const QString& documentText, const QString& chosenItem);
// The operator's message for a consultation refused because another station's is still waiting for its
// answer; secondsLeft is how long until it may be tried again, told in whole minutes rounded up.
QString PendingElsewhereMessage(const QString& documentText, const QString& chosenItem, int secondsLeft);

// The repeat check with the consultation's reservation ("Enviada" entry), the channel named by the chosen
// type and the attempt's audit entry, for the document and item "Consultar" kept in the run; true when
// the bureau's answer counts as a performed consultation. A channel that raises leaves a failure entry,
// unless the module is closing.
bool RunConsultation(ConsultationRun& run, ConsultationView& view);

// "Consultar": ignored while a consultation is pending. Validates the document, resets and pre-fills
// the complementary values, asks for more when the type needs them, runs the consultation and, when
// it was performed, slides to the decision page with close and minimise disabled. Every failure is
// shown as an error alert (whatever was raised) and leaves the input page ready for another try.
void ConsultarClicked(ConsultationRun& run, ConsultationView& view);

// The decision buttons: asks for confirmation and, once confirmed, writes the decision with every
// record value into the host's row. True when the row was written and the window must now close (its
// closing marks the row processed). Any failure is shown, the decision page stays and closing is possible.
bool RecordDecision(ConsultationRun& run, ConsultationView& view, const QString& confirmationText,
                    const QString& decisionLetter);

// What writes the decision into the host's row: WriteConsultationRecord, giving the rows it changed.
// Tests put a failing writer in its place while the guard lives.
using DecisionWriter =
    std::function<int(const ConsultationRecord& record, int ConsultationId, const QString& DatabaseName)>;
DecisionWriter CurrentDecisionWriter();
class ScopedDecisionWriter : ScopedSeam<DecisionWriter> {
public:
    explicit ScopedDecisionWriter(DecisionWriter writer);
};

} // namespace scpc
