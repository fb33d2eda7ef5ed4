#pragma once

#include "scpc/socket/SocketChannel.h"
#include "scpc/xml/HttpTransport.h"

#include <memory>

namespace scpc {

// The run's two ways to the bureau: the HTTP client of the XML service and the socket client (Sock1).
// Both are the real network clients unless a test or a benchmark put another transport in, the same
// way for both, before the consultation.
class BureauChannels {
public:
    BureauChannels() = default;

    // The HTTP client, made on first use: a run that never consults over XML opens no network access.
    HttpTransport& Http();
    SocketClient& Sock1() { return m_sock1; }

    void SetHttpTransport(std::unique_ptr<HttpTransport> transport) { m_http = std::move(transport); }
    void SetSocketTransport(std::unique_ptr<SocketTransport> transport) { m_sock1.Transport = std::move(transport); }

private:
    std::unique_ptr<HttpTransport> m_http;
    SocketClient m_sock1;
};

} // namespace scpc
