#pragma once

#include "dao/DAO.Connection.h"

#include <QString>

namespace scpc {

// str_descricao of the catalogue row with this consultation code (the first one when both person
// kinds have it); empty when there is no such row or its description is null.
QString ConsultationDescription(const QString& codigoScpc, const QString& DatabaseName);
SqlStatement ConsultationDescriptionStatement(const QString& codigoScpc);

} // namespace scpc
