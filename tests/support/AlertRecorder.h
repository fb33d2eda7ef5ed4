#pragma once

#include "workflow/Dialogs.h"

#include <QList>
#include <QString>

namespace scpc::test {

// Replaces the alert window while it lives: every ShowAlert is kept as (message, the kind's name) and
// returns at once. The previous presenter comes back when the recorder goes out of scope.
class AlertRecorder {
public:
    struct Alert {
        QString message;
        QString kind;
    };

    AlertRecorder()
        : m_guard([this](QObject*, const QString& message, AlertKind kind) {
              m_alerts.append({message, AlertKindName(kind)});
          }) {}
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    const QList<Alert>& alerts() const { return m_alerts; }
    qsizetype count() const { return m_alerts.size(); }
    bool isEmpty() const { return m_alerts.isEmpty(); }
    const Alert& last() const { return m_alerts.last(); }
    void clear() { m_alerts.clear(); }

private:
    QList<Alert> m_alerts;
    ScopedAlertPresenter m_guard;
};

} // namespace scpc::test
