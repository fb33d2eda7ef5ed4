#pragma once

#include <QCoreApplication>
#include <QTimer>

namespace scpc::test {

// Makes the application quit while it lives: at once (quitAfterMs < 0) or after quitAfterMs, as the
// module does when it is told to end in the middle of a bureau exchange.
// QCoreApplication::exit leaves the thread quitting, and every event loop after it would return at once.
// The application's own loop clears that when it ends, so a short run of it puts the tests back.
class ApplicationQuitting {
public:
    explicit ApplicationQuitting(int quitAfterMs) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        if (quitAfterMs < 0)
            QCoreApplication::exit(0);
        else
            m_timer.start(quitAfterMs);
    }
    ApplicationQuitting(const ApplicationQuitting&) = delete;
    ApplicationQuitting& operator=(const ApplicationQuitting&) = delete;
    ~ApplicationQuitting() {
        m_timer.stop();
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

private:
    QTimer m_timer;
};

} // namespace scpc::test
