/*
 * Carries one consultation over a socket: checks the port, connects, sends the request line, reads
 * the answer and has it rendered. ExecutarConsultaSocket guards the connection and Sock1Connected
 * does the exchange inside it. The configured port text also decides whether the answer is one
 * line or a series of blocks.
 */
#include "scpc/socket/SocketChannel.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

namespace scpc {

namespace {

QString& BlockPortText() {
    static QString text = kSocketBlockPort;
    return text;
}

} // namespace

QString SocketBlockPortText() {
    return BlockPortText();
}

ScopedSocketBlockPort::ScopedSocketBlockPort(const QString& portText) : ScopedSeam(BlockPortText(), portText) {}

bool ModoBlocos(const QString& portText) {
    // Texts are compared, not numbers: "09162" would not select block mode, whatever port
    // PortaSocket makes of it.
    return portText == SocketBlockPortText();
}

quint16 PortaSocket(const QString& portText) {
    const auto invalid = [&portText] {
        return ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: porta da consulta por socket "
                                        "(configuração 129) inválida: '%1'.")
                             .arg(portText));
    };
    if (portText.trimmed().isEmpty())
        throw ScpcError(QStringLiteral("A consulta não foi enviada. Avise o suporte: porta da consulta por socket "
                                       "(configuração 129) vazia."));
    int port = -1;
    try {
        port = StrToInt(portText);
    } catch (const ScpcError&) {
        throw invalid();
    }
    // Checked before narrowing to 16 bits, where 70000 would silently become 4464.
    if (port < 0 || port > 65535)
        throw invalid();
    return static_cast<quint16>(port);
}

int StatusBloco(const QString& line) {
    try {
        return StrToInt(Copy(line, 40, 1));
    } catch (const ScpcError& error) {
        throw ScpcError(QStringLiteral("A resposta do SCPC veio num formato inesperado (situação de bloco inválida: "
                                       "%1). Tente novamente; se continuar, avise o suporte.")
                            .arg(error.message()));
    }
}

QString LerRespostaSocket(SocketTransport& transport, bool blockMode) {
    // One deadline covers the whole loop; created per block, it would restart the time with each
    // line.
    const SocketAnswerDeadline answerDeadline(CurrentSocketTimeouts().AnswerMs);
    if (!blockMode)
        return transport.ReadLine(answerDeadline);
    QString answer;
    for (int blocks = 0;; ++blocks) {
        // Tested before reading, so an answer whose 1000th block is the last still succeeds.
        if (blocks == kMaxSocketBlocks)
            throw ScpcError(QStringLiteral("A resposta do SCPC passou de %1 blocos sem chegar ao último. Tente "
                                           "novamente; se continuar, avise o suporte.")
                                .arg(kMaxSocketBlocks));
        const QString line = transport.ReadLine(answerDeadline);
        const int status = StatusBloco(line);
        // Joined before the status is tested, so the closing or error block is part of the answer.
        answer += line;
        if (status == 0 || status == 9)
            return answer;
    }
}

void DesconectarSocket(SocketClient& sock1) {
    if (sock1.Transport->Connected())
        sock1.Transport->Disconnect();
}

RenderedReport Sock1Connected(SocketClient& sock1, const SocketConsultation& consultation, ConsultationRecord& record,
                              SocketTexts& texts) {
    texts.RequisicaoSocket = MontarRequisicaoSocket(consultation.Request);
    // Cleared before sending, so a failed exchange cannot leave an earlier answer beside the new
    // request.
    texts.RespostaSocket.clear();
    sock1.Transport->WriteLine(texts.RequisicaoSocket);
    texts.RespostaSocket = LerRespostaSocket(*sock1.Transport, ModoBlocos(consultation.PortText));
    // The host's row keeps the request without the password; the bureau got it whole.
    record.m_stringdedados_Input = RequisicaoSocketParaGravar(consultation.Request);
    // The answer has reached the renderer: it counts as consulted even when it cannot be rendered.
    sock1.Tag = 1;
    const RenderedReport report = GerarPaginaSocket(texts.RespostaSocket, consultation.Report, record);
    DesconectarSocket(sock1);
    return report;
}

std::optional<RenderedReport> ExecutarConsultaSocket(SocketClient& sock1, const SocketConsultation& consultation,
                                                     ConsultationRecord& record, SocketTexts& texts) {
    sock1.Tag = 0;
    // Converted outside the try block: a bad port raises before the transport is touched.
    const quint16 port = PortaSocket(consultation.PortText);
    // Must stay ahead of the try block, whose handler would disconnect the connection already in
    // use. Tag remains 0 here.
    if (sock1.Transport->Connected())
        return std::nullopt;
    try {
        sock1.Transport->Connect(consultation.Host, port);
        return Sock1Connected(sock1, consultation, record, texts);
    } catch (...) {
        // Also covers a rendering failure, which skips the disconnect in Sock1Connected; the
        // original exception then goes on to the caller.
        sock1.Transport->Disconnect();
        throw;
    }
}

} // namespace scpc
