#pragma once

#include <QDomDocument>
#include <QString>

namespace scpc {

// The configuration code that holds the full address of the bureau's XML service.
inline constexpr int kXmlServiceAddressCode = 1077;

struct XmlAnswer {
    QDomDocument Document; // the parsed answer, for the report's look-ups
    QString Text;          // the answer written back out, as the consultation row keeps it
};

// Posts one SPCA-XML request to the address configured now (read on every call, so a change in the
// host's configuration takes effect on the next consultation) through CurrentHttpTransport(), and
// reads the answer in the encoding it declares (or its byte-order mark). Raises ScpcError for a
// transport failure or an answer that is not well-formed XML; an answer carrying the bureau's error
// status is not a failure here.
XmlAnswer ExchangeSpcaXml(const QString& requestText, const QString& DatabaseName);

} // namespace scpc
