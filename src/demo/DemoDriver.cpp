#include "demo/DemoDriver.h"

#include "views/SlidingPages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace scpc {

namespace {

// Between steps the driver waits so that a person watching can follow what happens.
constexpr int kStepMs = 1200;

void ClickNow(QWidget* widget);

// The click runs from the event loop, not from inside the driver's own tick: a click can open a modal
// window whose nested loop would otherwise keep the tick from ever firing again.
void Click(QWidget* target) {
    if (!target)
        return;
    QTimer::singleShot(0, target, [widget = QPointer<QWidget>(target)] {
        if (!widget)
            return;
        ClickNow(widget);
    });
}

void ClickNow(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
        return;
    }
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

QWidget* Named(QWidget* parent, const char* name) {
    return parent ? parent->findChild<QWidget*>(QLatin1String(name)) : nullptr;
}

class DemoDriver : public QObject {
public:
    DemoDriver(QWidget* window, QString decision) : QObject(window), m_window(window), m_decision(std::move(decision)) {
        m_timer.setInterval(kStepMs);
        connect(&m_timer, &QTimer::timeout, this, &DemoDriver::Step);
        m_timer.start();
    }

private:
    // One look at the screen, one action. Modal windows run nested loops, so the timer keeps ticking
    // while they are up.
    void Step() {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) {
            if (QWidget* ok = Named(modal, "Button1")) {
                // An alert: the consultation did not go through; leave without a decision. Whoever runs
                // the demo (a person at the terminal, a process test) reads what it said.
                if (auto* text = modal->findChild<QLabel*>(QStringLiteral("lblTexto")))
                    std::fprintf(stderr, "ConsultaSCPC (demo): alerta: %s\n", text->text().toUtf8().constData());
                Click(ok);
                m_walkAway = true;
            } else if (QWidget* proceed = Named(modal, "Rectangle9")) {
                // "Prosseguir" in the complement window, "Confirmar" in the confirmation.
                Click(proceed);
            }
            return;
        }
        if (m_walkAway) {
            m_timer.stop();
            m_window->close();
            return;
        }
        auto* pages = m_window->findChild<TSlidingPages*>(QStringLiteral("TabControl1"));
        if (!m_consulted) {
            m_consulted = true;
            Click(Named(m_window, "rtConsultar"));
        } else if (pages && pages->currentIndex() == 1) {
            Click(Named(m_window, m_decision == QStringLiteral("B") ? "rtBloquear" : "rtLiberar"));
        }
    }

    QPointer<QWidget> m_window;
    QString m_decision;
    QTimer m_timer;
    bool m_consulted = false;
    bool m_walkAway = false;
};

} // namespace

void StartDemoDriver(QWidget* mainWindow, const QString& decision) {
    if (!mainWindow || (decision != QStringLiteral("L") && decision != QStringLiteral("B")))
        return;
    new DemoDriver(mainWindow, decision);
}

} // namespace scpc
