#include "workflow/Dialogs.h"

#include <QDebug>

#include <utility>

namespace scpc {

namespace {
AlertPresenter& CurrentPresenter() {
    static AlertPresenter presenter;
    return presenter;
}
} // namespace

AlertPresenter SetAlertPresenter(AlertPresenter presenter) {
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void ShowAlert(QObject* owner, const QString& message, const QString& kind) {
    // Copy first: a presenter may install another one while it runs (a nested recorder, say).
    const AlertPresenter presenter = CurrentPresenter();
    if (!presenter) {
        // Only a program that forgot to install the alert window gets here; keep the message visible
        // to whoever runs it rather than dropping it.
        qWarning().noquote() << "ShowAlert without an alert window:" << kind << message;
        return;
    }
    presenter(owner, message, kind);
}

} // namespace scpc
