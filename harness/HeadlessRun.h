#pragma once

#include "harness/HeadlessView.h"
#include "workflow/ConsultationRun.h"

#include <QString>
#include <QStringList>

namespace scpc::harness {

// The host's arguments for a consultation: store 1, the operator, the alias, no document, mode
// "Consulta", consultation row 1.
QStringList HostArguments(const QString& alias, int operatorCode = 5);

// Starts a run headless as the host starts the module (StartRun with the host's arguments), types the
// document (a CNPJ's 18 characters switch the field to CNPJ first) and chooses the consultation type
// with code, as the operator would before "Consultar". Gives what went wrong, empty when the type is
// chosen; a start-up error comes out as the ScpcError StartRun raises.
QString StartHeadlessRun(ConsultationRun& run, HeadlessView& view, const QStringList& hostArguments,
                         const QString& document, const QString& code);

} // namespace scpc::harness
