#include "scpc/xml/XmlExchange.h"

#include "controller/ScpcError.h"
#include "dao/DAO.Services.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/HttpTransport.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace scpc {

namespace {

// The answer's bytes as text, kept as received (blank values included, which a document object model's
// own rendering would lose): a byte-order mark wins, then the declaration's encoding, else UTF-8.
QString AnswerText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const auto match = declaration.match(QString::fromLatin1(bytes.left(200)));
    if (!match.hasMatch())
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(qPrintable(match.captured(1)));
    if (!decoder.isValid())
        throw ScpcError(QStringLiteral("A resposta XML declara uma codificação desconhecida: %1").arg(match.captured(1)));
    return decoder.decode(bytes);
}

} // namespace

QString PostSpcaXml(const QString& address, const QString& requestText) {
    // QString::toUtf8 writes no byte-order mark.
    const QByteArray body = CurrentHttpTransport().Post(address, requestText.toUtf8());
    // The parser decides whether the answer is XML at all, with its message, line and column.
    ParseAnswer(body);
    return AnswerText(body);
}

QString ExchangeSpcaXml(const QString& requestText, const QString& DatabaseName) {
    return PostSpcaXml(ReadConfigText(kXmlServiceAddressCode, DatabaseName), requestText);
}

} // namespace scpc
