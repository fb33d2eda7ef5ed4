/*
 * Creates the network HTTP client only when no transport was set.
 */
#include "workflow/BureauChannels.h"

namespace scpc {

HttpTransport& BureauChannels::Http() {
    if (!m_http)
        m_http = std::make_unique<QtHttpTransport>();
    return *m_http;
}

} // namespace scpc
