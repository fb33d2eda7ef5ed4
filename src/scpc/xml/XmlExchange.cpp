#include "scpc/xml/XmlExchange.h"

#include "dao/DAO.Services.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/HttpTransport.h"

namespace scpc {

XmlAnswer ExchangeSpcaXml(const QString& requestText, const QString& DatabaseName) {
    const QString address = ReadConfigText(kXmlServiceAddressCode, DatabaseName);
    // QString::toUtf8 writes no byte-order mark.
    const QByteArray body = CurrentHttpTransport().Post(address, requestText.toUtf8());
    XmlAnswer answer;
    answer.Document = ParseAnswer(body);
    answer.Text = answer.Document.toString();
    return answer;
}

} // namespace scpc
