/*
 * Carries one exchange with the bureau over a blocking-style interface built on an asynchronous
 * QTcpSocket. Connect must succeed first, then WriteLine sends the request and ReadLine is called
 * once per answer line; Disconnect ends the exchange. Each of the three waiting operations loops
 * the same way: test the socket's state, test the deadline, then let WaitForSocket run the event
 * loop until something changes. Received bytes collect in m_reader, which outlives a single
 * ReadLine call, so whatever arrives beyond one line is there for the next.
 */
#include "scpc/socket/SocketTransport.h"

#include "controller/NestedWait.h"
#include "controller/ScpcError.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace scpc {

namespace {

// Returned by reference because the scoped guard must be handed the same object that
// CurrentSocketTimeouts copies from.
SocketTimeouts& Timeouts() {
    static SocketTimeouts timeouts;
    return timeouts;
}

// Rounds up, so a shortened limit of 50 ms reads as 1 second in a message, not 0; 30000 ms stays
// 30.
int Seconds(int milliseconds) {
    return (milliseconds + 999) / 1000;
}

// Once the request has gone out, the bureau may have taken (and charged) it even when no answer came.
const QString kNoAnswerHint = QStringLiteral("A consulta pode ter sido registrada pelo SCPC: tente novamente em "
                                             "alguns minutos e, se continuar, avise o suporte.");

} // namespace

// Returns a copy. Each operation takes its limit from it once, at its start, so a later change
// does not affect a wait under way.
SocketTimeouts CurrentSocketTimeouts() {
    return Timeouts();
}

ScopedSocketTimeouts::ScopedSocketTimeouts(SocketTimeouts timeouts) : ScopedSeam(Timeouts(), timeouts) {}

TcpSocketTransport::TcpSocketTransport() = default;

TcpSocketTransport::~TcpSocketTransport() {
    m_socket.abort();
}

// A socket still connecting, or closing with data left to send, counts as not connected.
bool TcpSocketTransport::Connected() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QString TcpSocketTransport::Where() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

// A return says only that something happened, not what: a signal and the timer wake it alike.
// Callers must therefore test state, data and deadline again after each call.
void TcpSocketTransport::WaitForSocket(const QDeadlineTimer& deadline) {
    NestedWait wait;
    QTimer timer;
    timer.setSingleShot(true);
    wait.WakeOn(&timer, &QTimer::timeout);
    wait.WakeOn(&m_socket, &QTcpSocket::connected);
    wait.WakeOn(&m_socket, &QTcpSocket::readyRead);
    wait.WakeOn(&m_socket, &QTcpSocket::bytesWritten);
    wait.WakeOn(&m_socket, &QTcpSocket::disconnected);
    wait.WakeOn(&m_socket, &QTcpSocket::errorOccurred);
    // The remaining time is 64-bit while the timer takes an int, hence the clamp. An expired
    // deadline gives 0, which wakes the loop at once.
    if (!deadline.isForever())
        timer.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max())));
    if (!wait.Run())
        throw ScpcError(QStringLiteral("A consulta ao SCPC em %1 foi interrompida: o módulo está sendo encerrado.")
                            .arg(Where()));
}

void TcpSocketTransport::Connect(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
    // Bytes left from an earlier connection would otherwise become the start of the first line of
    // this one.
    m_reader.Clear();
    if (host.trimmed().isEmpty())
        throw ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: servidor da consulta por socket "
                                       "(configuração 128) vazio."));
    if (port == 0)
        throw ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: porta da consulta por socket "
                                       "(configuração 129) vazia ou zero."));
    // QTcpSocket refuses connectToHost unless it is unconnected; abort gets it there immediately.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();

    const int limit = CurrentSocketTimeouts().ConnectMs;
    QDeadlineTimer deadline(limit);
    m_socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    while (m_socket.state() != QAbstractSocket::ConnectedState) {
        // connectToHost only starts the attempt, so being unconnected here means it has failed.
        // Tested before the deadline, so that a refusal is reported with its reason and not as a
        // timeout.
        if (m_socket.state() == QAbstractSocket::UnconnectedState) {
            const QString reason = m_socket.errorString();
            m_socket.abort();
            throw ScpcError(QStringLiteral("Não foi possível conectar ao SCPC em %1 (%2). Verifique a conexão com a "
                                           "internet e tente novamente; se continuar, avise o suporte para conferir "
                                           "o servidor e a porta da consulta por socket (configurações 128 e 129).")
                                .arg(Where(), reason));
        }
        if (deadline.hasExpired()) {
            m_socket.abort();
            throw ScpcError(QStringLiteral("O SCPC em %1 não aceitou a conexão em %2 segundos. Verifique a conexão "
                                           "com a internet e tente novamente; se continuar, avise o suporte.")
                                .arg(Where())
                                .arg(Seconds(limit)));
        }
        WaitForSocket(deadline);
    }
}

void TcpSocketTransport::WriteLine(const QString& line) {
    const QByteArray bytes = EncodeSocketText(line) + "\r\n";
    // write only queues the bytes, and gives -1 when the socket is not open. For a line of 300
    // characters the count to match is 302, with CR LF.
    if (m_socket.write(bytes) != bytes.size())
        throw ScpcError(
            QStringLiteral("Não foi possível enviar a consulta ao SCPC em %1 (%2). Verifique a conexão com a internet "
                           "e tente novamente.")
                .arg(Where(), m_socket.errorString()));
    // A request fits the socket's send buffer at once; the wait below is for a peer that takes nothing.
    m_socket.flush();
    const int limit = CurrentSocketTimeouts().WriteMs;
    QDeadlineTimer deadline(limit);
    // Zero means the bytes were passed to the operating system, not that the bureau has read them.
    while (m_socket.bytesToWrite() > 0) {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw ScpcError(QStringLiteral("O SCPC em %1 encerrou a conexão antes de receber a consulta. Tente "
                                           "novamente; se continuar, avise o suporte.")
                                .arg(Where()));
        if (deadline.hasExpired())
            throw ScpcError(QStringLiteral("O SCPC em %1 não recebeu a consulta em %2 segundos. Verifique a conexão "
                                           "com a internet e tente novamente.")
                                .arg(Where())
                                .arg(Seconds(limit)));
        WaitForSocket(deadline);
    }
}

// A line already buffered is returned without waiting, even if the deadline has passed or the peer
// has closed: when two lines arrive together, the second call finds its line on the first pass.
QString TcpSocketTransport::ReadLine(const SocketAnswerDeadline& answer) {
    const int limit = CurrentSocketTimeouts().LineMs;
    const QDeadlineTimer lineDeadline(limit);
    // The answer's deadline cuts a line under way when it comes before the line's own limit.
    const bool answerFirst = answer.Deadline.deadlineNSecs() <= lineDeadline.deadlineNSecs();
    // With the default limits, a line begun 150 seconds into the answer has 30 seconds left, not
    // 60; the error then quotes the answer's 180 seconds.
    const QDeadlineTimer& deadline = answerFirst ? answer.Deadline : lineDeadline;
    for (;;) {
        m_reader.Append(m_socket.readAll());
        if (std::optional<QString> line = m_reader.TakeLine())
            return *line;
        // Comes after TakeLine because the bureau may close right after its last line, which must
        // still be delivered. An unfinished line at this point can no longer be completed.
        if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
            throw ScpcError(QStringLiteral("O SCPC em %1 encerrou a conexão antes de completar a resposta. %2")
                                .arg(Where(), kNoAnswerHint));
        if (deadline.hasExpired() && answerFirst)
            throw ScpcError(QStringLiteral("O SCPC em %1 não completou a resposta em %2 segundos. %3")
                                .arg(Where())
                                .arg(Seconds(answer.LimitMs))
                                .arg(kNoAnswerHint));
        if (deadline.hasExpired())
            throw ScpcError(QStringLiteral("O SCPC em %1 não respondeu em %2 segundos. %3")
                                .arg(Where())
                                .arg(Seconds(limit))
                                .arg(kNoAnswerHint));
        WaitForSocket(deadline);
    }
}

void TcpSocketTransport::Disconnect() {
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return;
    // With nothing left to send this closes at once. Otherwise the socket stays in its closing
    // state, and the abort below drops the unsent bytes instead of waiting for them.
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.abort();
    m_reader.Clear();
}

} // namespace scpc
