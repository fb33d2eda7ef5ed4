#pragma once

#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

#include <QStringList>

#include <exception>

namespace scpc {

// Window creation: reads the host's arguments into the run, refuses a start without a known operator
// (StartupRefused, before the database is touched when the operator is -1), shows the store, reads
// the start-up settings and the types, prepares result mode and prefills the document. Any other
// failure raises ScpcError with its own message; the caller shows it and ends the process.
void StartRun(ConsultationRun& run, ConsultationView& view, const QStringList& arguments);

// The window is on screen for the first time. In cheque mode the cheque type is preselected; true when
// the consultation must then start by itself (a document was handed over). Without a document the
// field gets the focus.
bool PrepareShownWindow(ConsultationRun& run, ConsultationView& view);

// The window is closing: the host's row is marked processed. Raises ScpcError when it could not be.
void FinishRun(const ConsultationRun& run);

// Start-up ended by `failure`. A refusal or error of the module's own ends it as it always has; anything
// unforeseen (memory running out, a thread refused) still ends a run the host prepared, so its row is
// marked processed when the launch was read and the database answers. Never throws.
void FinishFailedStart(const ConsultationRun& run, std::exception_ptr failure) noexcept;

} // namespace scpc
