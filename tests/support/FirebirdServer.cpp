/*
 * Reads the server from two environment variables; an unset one gives an empty string.
 */
#include "FirebirdServer.h"

namespace scpc::test {

ServerInfo FirebirdServer() {
    return {qEnvironmentVariable("SCPC_TEST_FB_HOST"), qEnvironmentVariable("SCPC_TEST_FB_PASSWORD")};
}

} // namespace scpc::test
