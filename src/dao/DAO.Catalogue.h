#pragma once

#include "model/QueryType.h"

#include <QString>

namespace scpc {

// The enabled, not excluded types of person kind "F" or "J": default types first, then by code.
// The cursor stands on the first row (past the end when the list is empty).
QueryTypeList ListQueryTypes(const QString& personKind, const QString& DatabaseName);

// Sets str_padrao ("S" or "N") of the one row with this person kind and code.
void SetDefaultQueryType(int code, const QString& personKind, const QString& value, const QString& DatabaseName);

// Sets the three tariffs of the one row with this person kind and code.
void SetQueryTypeTariffs(int code, const QString& personKind, const QString& DatabaseName, double n_tarifa,
                         double n_tarifa_adicional, double n_tarifa_score);

} // namespace scpc
