#pragma once

#include "scpc/xml/SpcaXmlRequest.h"
#include "scpc/xml/XmlReport.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

namespace scpc {

// Posts one SPCA-XML request through http to the address configured now (read on every call, so a
// change in the host's configuration takes effect on the next consultation); see PostSpcaXml.
QString ExchangeSpcaXml(HttpTransport& http, const QString& requestText, const QString& DatabaseName);

// What the request is built from, taken from the run at the moment of building. Raises ScpcError when
// no consultation type is chosen.
SpcaXmlRequestInput XmlRequestInputFor(const ConsultationRun& run);

// What the renderer reads from the run for one answer.
XmlReportInput XmlReportInputFor(const ConsultationRun& run, const QString& answerText, const QString& code);

// The whole consultation through the bureau's XML service: builds the request, posts it to the address
// configured now through the run's HTTP client, reads the answer, renders it into the page and the run's
// record (the answer becoming its m_stringdedados) and shows the page in the view. Sets wUmClick before the request goes out. True for a report,
// false for the bureau's error answer (its page shown and, outside result mode, the row written at
// once). Every other failure raises ScpcError; then no page is produced and nothing is stored.
bool ConsultViaXml(ConsultationRun& run, ConsultationView& view);

} // namespace scpc
