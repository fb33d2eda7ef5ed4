#include "ModalWindow.h"

#include <QDialog>
#include <QTest>

#include <exception>

namespace scpc::test {

namespace {

int TimeScale() {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("SCPC_TEST_TIME_SCALE", &ok);
    if (ok && asked > 0)
        return asked;
#if defined(__SANITIZE_ADDRESS__)
    // Everything runs several times slower with AddressSanitizer's checks.
    return 4;
#else
    return 1;
#endif
}

} // namespace

int ScaledDeadline(int baseMs) {
    static const int scale = TimeScale();
    return baseMs * scale;
}

int ModalDeadline() {
    return ScaledDeadline(5000);
}

namespace detail {

void CloseModal() {
    // Close from the top: a modal window over another one would keep the lower one's exec() running.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        modal->close();
        if (QApplication::activeModalWidget() == modal) {
            // A window that refuses to close (it ignores its close event) is hidden, which ends its exec().
            modal->hide();
            if (QApplication::activeModalWidget() == modal)
                break;
        }
    }
}

void FailAndCloseModal(const QByteArray& message) {
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    CloseModal();
}

void ActGuarded(const char* windowName, const std::function<void()>& act) {
    try {
        act();
    } catch (const std::exception& error) {
        FailAndCloseModal(QByteArray("acting on the ") + windowName + " window: " + error.what());
        return;
    }
    // A check that failed inside the act returned from it before the window was answered.
    if (QTest::currentTestFailed())
        CloseModal();
}

} // namespace detail

} // namespace scpc::test
