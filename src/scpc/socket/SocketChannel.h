#pragma once

#include "controller/ScopedSeam.h"
#include "scpc/socket/SocketReport.h"
#include "scpc/socket/SocketRequest.h"
#include "scpc/socket/SocketTransport.h"

#include <QString>
#include <memory>
#include <optional>

namespace scpc {

// The port whose answers come in blocks, compared as text with the configured port.
inline const QString kSocketBlockPort = QStringLiteral("9162");

// The block port text in force.
QString SocketBlockPortText();

// Tests point the block port at the sandbox's block listener, whose port is chosen free when the test
// starts, while the guard lives; the comparison stays one of texts.
class ScopedSocketBlockPort : ScopedSeam<QString> {
public:
    explicit ScopedSocketBlockPort(const QString& portText);
};

// Block mode: the configured port text is exactly the block port's.
bool ModoBlocos(const QString& portText);

// The configured port text as a port number; raises ScpcError for a text that is no port.
quint16 PortaSocket(const QString& portText);

// The status of one block: the digit at position 40. Raises ScpcError when there is none.
int StatusBloco(const QString& line);

// At most this many blocks make one answer: a peer that never sends its last block ends with an error
// instead of keeping the window waiting.
inline constexpr int kMaxSocketBlocks = 1000;

// Reads the answer after the request: one line, or in block mode the lines up to the last block ("0")
// or an error block ("9"), joined. The whole answer gets CurrentSocketTimeouts().AnswerMs from here,
// and the line under way is cut when that time is up.
QString LerRespostaSocket(SocketTransport& transport, bool blockMode);

// The socket client of the window (its TCP connection and the outcome of the last attempt).
struct SocketClient {
    explicit SocketClient(std::unique_ptr<SocketTransport> transport = std::make_unique<TcpSocketTransport>())
        : Transport(std::move(transport)) {}
    std::unique_ptr<SocketTransport> Transport;
    // 0 before each attempt, 1 once an answer has reached the renderer.
    int Tag = 0;
};

// What one exchange leaves for the caller to keep: the request line as sent and the raw answer.
struct SocketTexts {
    QString RequisicaoSocket;
    QString RespostaSocket;
};

// Everything one socket consultation needs.
struct SocketConsultation {
    QString Host;
    QString PortText;
    SocketRequestInput Request;
    SocketReportInput Report;
};

// Connects, exchanges and renders (Sock1Connected), then disconnects. Gives the rendered page once the
// answer reached the renderer; nothing, without any exchange, when the client is still connected.
// Showing the page and storing an error answer are the caller's. Raises ScpcError for every failure of
// the connection, the exchange or the renderer, with the connection closed; the record is only touched
// once an answer has arrived whole.
std::optional<RenderedReport> ExecutarConsultaSocket(SocketClient& sock1, const SocketConsultation& consultation,
                                                     ConsultationRecord& record, SocketTexts& texts);

// Runs once the connection is up: builds and sends the request, reads the answer, renders it and
// disconnects. texts gets the request before it goes out and the answer once it is whole.
RenderedReport Sock1Connected(SocketClient& sock1, const SocketConsultation& consultation, ConsultationRecord& record,
                              SocketTexts& texts);

void DesconectarSocket(SocketClient& sock1);

} // namespace scpc
