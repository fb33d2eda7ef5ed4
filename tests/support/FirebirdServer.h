#pragma once

#include <QString>

namespace scpc::test {

// The Firebird server the test command starts on 127.0.0.1, when there is one.
struct ServerInfo {
    QString host;     // empty when no server was started
    QString password; // SYSDBA's password on that server
};
ServerInfo FirebirdServer();

} // namespace scpc::test
