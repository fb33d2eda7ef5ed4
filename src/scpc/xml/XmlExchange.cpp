#include "scpc/xml/XmlExchange.h"

#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/HttpTransport.h"

namespace scpc {

QString PostSpcaXml(HttpTransport& transport, const QString& address, const QString& requestText) {
    // QString::toUtf8 writes no byte-order mark.
    // The answer is kept as received, blank values included (a document object model's own rendering
    // would lose them). It is read as XML once, by the report's index, which refuses a malformed answer
    // with the parser's message, line and column before anything is written.
    return DecodeAnswer(transport.Post(address, requestText.toUtf8()));
}

} // namespace scpc
