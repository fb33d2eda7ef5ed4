#pragma once

#include <QByteArray>
#include <QString>

namespace scpc {

// The configuration code that holds the full address of the bureau's XML service.
inline constexpr int kXmlServiceAddressCode = 1077;

// Posts one SPCA-XML request to the address configured now (read on every call, so a change in the
// host's configuration takes effect on the next consultation) through CurrentHttpTransport(), and
// returns the answer as text, read in the encoding it declares or its byte-order mark shows. Raises
// ScpcError for a transport failure or bytes that do not fit their encoding; whether the text is
// well-formed XML is for the report's index to tell (BuildAnswerIndex), and an answer carrying the
// bureau's error status is not a failure here.
QString ExchangeSpcaXml(const QString& requestText, const QString& DatabaseName);

// The same exchange with an address already known.
QString PostSpcaXml(const QString& address, const QString& requestText);

} // namespace scpc
