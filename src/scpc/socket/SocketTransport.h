#pragma once

#include "controller/ScopedSeam.h"
#include "scpc/socket/SocketLineReader.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTcpSocket>

namespace scpc {

// How long the socket channel waits before it gives up. The bureau's own service sets no limits, but a
// store window frozen for ever is worse than a clear error: each limit is generous.
inline constexpr int kSocketConnectTimeoutMs = 30000; // until the connection is up
inline constexpr int kSocketWriteTimeoutMs = 30000;   // until the request has left
inline constexpr int kSocketLineTimeoutMs = 60000;    // until a whole answer line has arrived
inline constexpr int kSocketAnswerTimeoutMs = 180000; // from the request sent until the whole answer is in

struct SocketTimeouts {
    int ConnectMs = kSocketConnectTimeoutMs;
    int WriteMs = kSocketWriteTimeoutMs;
    int LineMs = kSocketLineTimeoutMs;
    int AnswerMs = kSocketAnswerTimeoutMs;
};

// The limits in force.
SocketTimeouts CurrentSocketTimeouts();

// Tests shorten the limits while the guard lives, so that a silent peer costs them a moment, not a minute.
class ScopedSocketTimeouts : ScopedSeam<SocketTimeouts> {
public:
    explicit ScopedSocketTimeouts(SocketTimeouts timeouts);
};

// The time the whole answer may take, however many lines it comes in: a bureau that keeps sending
// blocks just inside the line limit must not keep the window waiting for ever.
struct SocketAnswerDeadline {
    explicit SocketAnswerDeadline(int limitMs) : LimitMs(limitMs), Deadline(limitMs) {}
    int LimitMs; // for the message
    QDeadlineTimer Deadline;
};

// The connection to the bureau's socket service, as the exchange uses it. Every failure raises
// ScpcError with a Portuguese message naming the bureau's address; so does a wait cut short because
// the module is closing.
class SocketTransport {
public:
    virtual ~SocketTransport() = default;
    virtual bool Connected() const = 0;
    virtual void Connect(const QString& host, quint16 port) = 0;
    // Sends the line as ASCII followed by CR LF.
    virtual void WriteLine(const QString& line) = 0;
    // The next line ended by a carriage return (without it). Waits no longer than the line limit nor
    // past the answer's deadline, whichever comes first.
    virtual QString ReadLine(const SocketAnswerDeadline& answer) = 0;
    // Closes the connection if it is open.
    virtual void Disconnect() = 0;
};

// The transport over a QTcpSocket. Waits run in a nested event loop that keeps the window painting
// but takes no input, each one bounded by CurrentSocketTimeouts().
class TcpSocketTransport : public SocketTransport {
public:
    TcpSocketTransport();
    ~TcpSocketTransport() override;

    bool Connected() const override;
    void Connect(const QString& host, quint16 port) override;
    void WriteLine(const QString& line) override;
    QString ReadLine(const SocketAnswerDeadline& answer) override;
    void Disconnect() override;

private:
    // Runs the event loop until the socket has news or the deadline has passed. Raises ScpcError when
    // the application is quitting.
    void WaitForSocket(const QDeadlineTimer& deadline);
    QString Where() const;

    QTcpSocket m_socket;
    CrLineReader m_reader;
    QString m_host;
    quint16 m_port = 0;
};

} // namespace scpc
