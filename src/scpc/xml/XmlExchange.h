#pragma once

#include <QByteArray>
#include <QString>

namespace scpc {

class HttpTransport;

// Posts one SPCA-XML request to the bureau's address through the given transport, and returns the
// answer as text, read in the encoding it declares or its byte-order mark shows. Raises ScpcError for a
// transport failure or bytes that do not fit their encoding; whether the text is well-formed XML is for
// the report's index to tell (BuildAnswerIndex), and an answer carrying the bureau's error status is not
// a failure here.
QString PostSpcaXml(HttpTransport& transport, const QString& address, const QString& requestText);

} // namespace scpc
