#pragma once

#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

namespace scpc {

// Result mode: the consultation stored under ModeData is shown again through the renderer that first
// produced it, read-only; gives its document, which start-up makes the launch document. Nothing is
// written to the host's row. Raises ScpcError (which ends the start-up) for a ModeData that is no number, a database failure,
// a stored answer the renderer cannot read, or a consultation that is not there (its empty answer).
QString ShowStoredConsultation(ConsultationRun& run, ConsultationView& view);

} // namespace scpc
