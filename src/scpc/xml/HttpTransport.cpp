#include "scpc/xml/HttpTransport.h"

#include "controller/Controller.Tools.h"
#include "controller/NestedWait.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace scpc {

namespace {

XmlTimeouts& timeouts() {
    static XmlTimeouts value;
    return value;
}

QString Seconds(int milliseconds) {
    return QString::number((milliseconds + 999) / 1000);
}

// Once the request has gone out, the bureau may have taken (and charged) it even when no answer came.
const QString kNoAnswerHint = QStringLiteral("A consulta pode ter sido registrada pelo SCPC: tente novamente em "
                                             "alguns minutos e, se continuar, avise o suporte.");

// The cause of an exchange that got no HTTP answer, in the operator's words, with the network's own
// text in brackets.
QString NoAnswerMessage(QNetworkReply::NetworkError error, const QString& address, const QString& reason) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("Não foi possível conectar ao serviço de consulta XML em '%1' (%2). Verifique a "
                              "conexão com a internet e tente novamente; se continuar, avise o suporte para "
                              "conferir o endereço da consulta XML (configuração 1077).")
            .arg(address, reason);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A conexão segura com o serviço de consulta XML em '%1' foi recusada (%2). Confira "
                              "a data e a hora deste computador; se estiverem certas, avise o suporte.")
            .arg(address, reason);
    default:
        return QStringLiteral("A comunicação com o serviço de consulta XML em '%1' foi interrompida (%2). %3")
            .arg(address, reason, kNoAnswerHint);
    }
}

QString Megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u',');
}

// The answer stopped at the limit: its size as far as known, the address as shown, and what to do.
QString TooLargeMessage(qint64 announced, qint64 limit, const QString& address) {
    const QString limitMb = QString::number(limit / (1024 * 1024));
    const QString size = announced > 0
                             ? QStringLiteral("tem %1 MB, mais do que os %2 MB").arg(Megabytes(announced), limitMb)
                             : QStringLiteral("passou de %1 MB, o máximo").arg(limitMb);
    return QStringLiteral("A resposta do serviço de consulta XML em '%1' %2 que o módulo aceita, e a consulta foi "
                          "interrompida. %3")
        .arg(address, size, kNoAnswerHint);
}

} // namespace

qint64 XmlAnswerLimitBytes() {
    return NumberSetting(kXmlAnswerLimitVariable, 1, 4096, kXmlAnswerLimitMb) * 1024 * 1024;
}

XmlTimeouts CurrentXmlTimeouts() {
    return timeouts();
}

ScopedXmlTimeouts::ScopedXmlTimeouts(XmlTimeouts value) : ScopedSeam(timeouts(), value) {}

void CheckHttpAnswer(int status, const QString& reasonPhrase, const QString& contentType, const QString& address) {
    if (status >= 300 && status != 500)
        throw ScpcError(QStringLiteral("%1 (%2) - '%3'").arg(reasonPhrase).arg(status).arg(address));
    const QString type = contentType.trimmed();
    if (type.compare(QStringLiteral("text/plain"), Qt::CaseInsensitive) == 0 ||
        type.compare(QStringLiteral("text/html"), Qt::CaseInsensitive) == 0)
        throw ScpcError(
            QStringLiteral("Received content of invalid Content-Type setting: %1 - SOAP expects \"text/xml\"")
                .arg(contentType));
}

QtHttpTransport::QtHttpTransport() = default;
QtHttpTransport::~QtHttpTransport() = default;

QByteArray QtHttpTransport::Post(const QString& address, const QByteArray& body) {
    if (address.trimmed().isEmpty())
        throw ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: endereço da consulta XML "
                                       "(configuração 1077) vazio."));
    // Every message below quotes the address without its user information or query.
    const QString shown = ShownAddress(address);
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: endereço da consulta XML "
                                       "(configuração 1077) inválido: '%1'.")
                            .arg(shown));

    if (!m_manager)
        m_manager = new QNetworkAccessManager(QCoreApplication::instance());

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", "\"\"");
    // A 3xx is the bureau's answer, not an invitation to post elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    const XmlTimeouts limits = CurrentXmlTimeouts();
    const qint64 sizeLimit = XmlAnswerLimitBytes();
    QPointer<QNetworkReply> reply = m_manager->post(request, body);
    // The reply goes with this call whatever happens below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });
    // An exchange left unfinished (too large, never ending, too slow) may leave its connection open in
    // the manager's network thread, which then reads on, and the bureau writes on, for as long as the
    // module runs, and the next consultation may wait behind it: the manager goes with its connections.
    const auto dropUnfinished = qScopeGuard([this, &reply] {
        if (reply && !reply->isFinished() && m_manager) {
            m_manager->deleteLater();
            m_manager = nullptr;
        }
    });

    NestedWait wait;
    QTimer timer;
    timer.setSingleShot(true);
    bool sent = false;
    bool timedOut = false;
    wait.WakeOn(reply.data(), &QNetworkReply::finished);
    QObject::connect(reply, &QNetworkReply::requestSent, &timer, [&] {
        sent = true;
        timer.start(limits.AnswerMs);
    });
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        timedOut = true;
        wait.Wake();
    });
    // An answer larger than the limit is stopped as soon as it shows: by the length it announces, or
    // by the bytes received passing the limit (an answer without a length, or one that never ends).
    qint64 announced = -1;
    bool tooLarge = false;
    QNetworkReply* const replying = reply.data();
    QObject::connect(replying, &QNetworkReply::metaDataChanged, &timer, [&, replying] {
        const QVariant length = replying->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > sizeLimit) {
            announced = length.toLongLong();
            tooLarge = true;
            wait.Wake();
        }
    });
    QObject::connect(replying, &QNetworkReply::downloadProgress, &timer, [&](qint64 received, qint64) {
        if (received > sizeLimit) {
            tooLarge = true;
            wait.Wake();
        }
    });
    timer.start(limits.SendMs);
    // A module that is closing ends the wait at once; read on, the unfinished reply would pass for a
    // failure of the bureau.
    if (!reply->isFinished() && !wait.Run())
        throw ScpcError(QStringLiteral("A consulta ao serviço XML em '%1' foi interrompida: o módulo está sendo "
                                       "encerrado.")
                            .arg(shown));

    // Also when the whole answer came in before the wait began or in one piece.
    if (tooLarge || reply->bytesAvailable() > sizeLimit)
        throw ScpcError(TooLargeMessage(announced, sizeLimit, shown));

    if (timedOut) {
        if (!sent)
            throw ScpcError(QStringLiteral("O serviço de consulta XML em '%1' não recebeu a consulta em %2 "
                                           "segundos. Verifique a conexão com a internet e tente novamente; se "
                                           "continuar, avise o suporte.")
                                .arg(shown, Seconds(limits.SendMs)));
        throw ScpcError(QStringLiteral("O serviço de consulta XML em '%1' não respondeu em %2 segundos. %3")
                            .arg(shown, Seconds(limits.AnswerMs), kNoAnswerHint));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No HTTP answer at all: refused, unreachable, closed early, TLS refused.
        throw ScpcError(NoAnswerMessage(reply->error(), shown, ShownAddresses(reply->errorString())));
    }
    CheckHttpAnswer(status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                    QString::fromLatin1(reply->rawHeader("Content-Type")), shown);
    if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::InternalServerError) {
        // The status was acceptable but the body did not arrive whole.
        throw ScpcError(QStringLiteral("A resposta do serviço de consulta XML em '%1' chegou incompleta (%2). %3")
                            .arg(shown, ShownAddresses(reply->errorString()), kNoAnswerHint));
    }
    return reply->readAll();
}

} // namespace scpc
