#pragma once

#include "controller/ScopedSeam.h"

#include <QByteArray>
#include <QString>

#include <QNetworkAccessManager>
#include <QPointer>

namespace scpc {

// How long the XML channel waits. The bureau's service sets no limits of its own, but a store window
// frozen for ever is worse than a clear error, so each wait is bounded, generously.
inline constexpr int kXmlSendTimeoutMs = 30000;   // until the request has left (connection included)
inline constexpr int kXmlAnswerTimeoutMs = 60000; // from then until the whole answer has arrived

struct XmlTimeouts {
    int SendMs = kXmlSendTimeoutMs;
    int AnswerMs = kXmlAnswerTimeoutMs;
};

// The limits in force.
XmlTimeouts CurrentXmlTimeouts();

// The largest answer the XML channel takes, in MB (of 1024 x 1024 bytes): a few times the bureau's
// largest real answer. A larger one, or one that never ends, would take the module's memory, so the
// exchange stops as soon as it is seen (the length announced, or the bytes received passing it).
inline constexpr int kXmlAnswerLimitMb = 32;
inline constexpr char kXmlAnswerLimitVariable[] = "SCPC_XML_MAX_ANSWER_MB";

// SCPC_XML_MAX_ANSWER_MB when it holds a whole number from 1 to 4096, else kXmlAnswerLimitMb; in bytes.
qint64 XmlAnswerLimitBytes();

// Tests shorten the limits while the guard lives, so that a silent bureau costs a moment, not a minute.
class ScopedXmlTimeouts : ScopedSeam<XmlTimeouts> {
public:
    explicit ScopedXmlTimeouts(XmlTimeouts timeouts);
};

// What the XML channel asks of an HTTP client: post one SPCA-XML text and hand back the whole answer
// body. Every failure raises ScpcError: the connection's own description, "%s (%d) - '%s'" for an HTTP
// status of 300 or more other than 500 (a 500 carries the bureau's XML and is read like a success),
// the refusal of a plain-text or HTML answer, and of one larger than XmlAnswerLimitBytes().
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // body goes out as it is (the caller encodes it), with "Content-Type: text/xml; charset=utf-8"
    // and "SOAPAction: """.
    virtual QByteArray Post(const QString& address, const QByteArray& body) = 0;
};

// The transport over QNetworkAccessManager. The wait runs in a nested event loop that keeps the
// window painting but takes no input, bounded by CurrentXmlTimeouts(), and ends with its own error
// when the module is closing meanwhile. Redirects are not followed:
// a 3xx is an error status like any other. HTTPS uses Qt's standard certificate checks.
class QtHttpTransport : public HttpTransport {
public:
    QtHttpTransport();
    ~QtHttpTransport() override;
    QByteArray Post(const QString& address, const QByteArray& body) override;

private:
    // Owned by the application object, so that it goes before Qt's network plumbing does.
    QPointer<QNetworkAccessManager> m_manager;
};

// The checks made on an answer that came back with an HTTP status: raises ScpcError when the status
// or the content type refuses it.
void CheckHttpAnswer(int status, const QString& reasonPhrase, const QString& contentType, const QString& address);

} // namespace scpc
