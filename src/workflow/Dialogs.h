#pragma once

#include <QString>

#include <functional>

class QObject;

namespace scpc {

// Whatever shows an alert to the operator: the alert window in the program, a recorder in tests.
using AlertPresenter = std::function<void(QObject* owner, const QString& message, const QString& kind)>;

// Installs the presenter every ShowAlert goes through and returns the one it replaces.
AlertPresenter SetAlertPresenter(AlertPresenter presenter);

// The one way to tell the operator something. kind chooses the icon: "error", "success" or
// "carregando" (compared exactly); returns once the operator has closed the alert.
void ShowAlert(QObject* owner, const QString& message, const QString& kind);

} // namespace scpc
