#pragma once

#include <QByteArray>
#include <QString>

namespace scpc {

// Posts one SPCA-XML request to the bureau's address through CurrentHttpTransport(), and returns the
// answer as text, read in the encoding it declares or its byte-order mark shows. Raises ScpcError for a
// transport failure or bytes that do not fit their encoding; whether the text is well-formed XML is for
// the report's index to tell (BuildAnswerIndex), and an answer carrying the bureau's error status is not
// a failure here.
QString PostSpcaXml(const QString& address, const QString& requestText);

} // namespace scpc
