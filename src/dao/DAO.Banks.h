#pragma once

#include <QString>

namespace scpc {

// The host's bank register (tbl_bancos), looked up by code.
struct BankLookup {
    bool Found = false;
    QString Name; // empty when the code is not registered
};

// Looks the code up as it stands (no padding or trimming). Raises ScpcError with the database's message
// when the database cannot be reached; the connection is gone before this returns, also then.
BankLookup LookUpBank(const QString& code, const QString& DatabaseName);

} // namespace scpc
