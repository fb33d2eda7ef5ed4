#pragma once

#include "scpc/socket/SocketChannel.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

namespace scpc {

// What the socket channel needs from the run, gathered for one consultation. Raises ScpcError when no
// consultation type is chosen.
SocketConsultation SocketConsultationFor(const ConsultationRun& run);

// Sends the run's consultation through the socket channel, renders the answer (see
// ExecutarConsultaSocket) and shows the page in the view; an error answer is then written to the host's
// row at once outside result mode. Sets wUmClick; the registration values of an earlier consultation are
// cleared first. The request line and the raw answer are kept in the run (run.Socket). Returns whether the bureau's
// answer reached the renderer ("Consultado"). The exchange goes through the run's socket client.
bool ConsultarSocket(ConsultationRun& run, ConsultationView& view);

} // namespace scpc
