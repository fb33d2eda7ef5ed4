#pragma once

#include <QString>

namespace scpc {

// Configuration values read once at start-up and kept unchanged for the run.
struct StartupSettings {
    QString DefaultScoreCode;
    QString MemberCode;
    QString SocketPassword;
    QString XmlPassword;
    int PartnerLogo = 0;
    QString SocketHost;
    QString SocketPort;
};

} // namespace scpc
