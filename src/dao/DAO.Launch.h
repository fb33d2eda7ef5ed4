#pragma once

#include "dao/DAO.Connection.h"

#include <QString>

#include <optional>

namespace scpc {

// The operator's name when operator OperatorCode exists (an operator without an employee row has an
// empty name); nothing when no such operator is registered.
std::optional<QString> LookUpOperatorName(int OperatorCode, const QString& DatabaseName);

// The store's company name, or "" when the store is unknown or excluded.
QString LookUpStoreName(int StoreCode, const QString& DatabaseName);

// The statements the two look-ups run.
SqlStatement OperatorNameStatement(int OperatorCode);
SqlStatement StoreNameStatement(int StoreCode);

} // namespace scpc
