#pragma once

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace scpc::test {

// How long a test waits for something it expects to come by itself (a window up, a page laid out):
// baseMs on an ordinary build, longer where everything runs slower (the sanitizer build, or
// SCPC_TEST_TIME_SCALE=N on a machine known to be slow). Never a pause: only the limit of a wait.
int ScaledDeadline(int baseMs);

// The deadline for a modal window that comes from what the test just did: a few seconds, scaled.
int ModalDeadline();

namespace detail {
// Closes every modal window that is open, from the top, so that the exec() calls under them return.
void CloseModal();
// Fails the running test with the window's name and closes whatever modal window is open, so the
// exec() the test is inside of returns instead of waiting for ever.
void FailAndCloseModal(const QByteArray& message);
// Runs the test's act on a window, turning an exception (a control not found) into a failure, since an
// exception must not cross the event loop that called us; when the act has failed the test, the
// window it left open is closed.
void ActGuarded(const char* windowName, const std::function<void()>& act);
} // namespace detail

// The one way a test plays the operator at a modal window: when the next modal window of type Window is
// up (and `ready`, when given, says it is ready), `act` runs on it once. It looks again every few
// milliseconds, within whatever event loop is running (the window's own exec() included), until the
// deadline. If no such window comes by then, the test fails naming the window, and any modal window that
// is open is closed so that nothing waits on.
//   WhenModalUp<TFrmAlert> answer([](TFrmAlert& alert) { QTest::keyClick(&alert, Qt::Key_Return); });
//   ShowAlert(&owner, ...);
//   QVERIFY(answer.acted());
// EveryWindow plays each window of that type that comes up while the object lives (cheque mode may open
// the complement window more than once); it has no deadline and never fails by itself.
template <typename Window>
class WhenModalUp {
public:
    using Act = std::function<void(Window&)>;
    using Ready = std::function<bool(Window&)>;
    enum Mode { NextWindow, EveryWindow };

    explicit WhenModalUp(Act act, Mode mode = NextWindow, int deadlineMs = ModalDeadline(), Ready ready = {})
        : m_act(std::move(act)), m_ready(std::move(ready)), m_mode(mode), m_deadlineMs(deadlineMs) {
        m_elapsed.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    WhenModalUp(const WhenModalUp&) = delete;
    WhenModalUp& operator=(const WhenModalUp&) = delete;

    // How many windows `act` ran on.
    int acted() const { return m_acted; }

private:
    void look() {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible() && window != m_current && (!m_ready || m_ready(*window))) {
            m_current = window;
            ++m_acted;
            if (m_mode == NextWindow)
                m_timer.stop();
            detail::ActGuarded(Window::staticMetaObject.className(), [&] { m_act(*window); });
            return;
        }
        if (m_mode == NextWindow && m_elapsed.elapsed() > m_deadlineMs) {
            m_timer.stop();
            detail::FailAndCloseModal(QByteArray("no modal ") + Window::staticMetaObject.className() +
                                      " window came up within " + QByteArray::number(m_deadlineMs) + " ms");
        }
    }

    Act m_act;
    Ready m_ready;
    Mode m_mode;
    int m_deadlineMs;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    QPointer<Window> m_current;
    int m_acted = 0;
};

} // namespace scpc::test
