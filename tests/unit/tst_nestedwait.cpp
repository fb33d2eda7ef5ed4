// A failure caught by the application's last handler while the module waits on the network: the wait
// under way ends and raises it in its caller, where the consultation's own handler reports it.
#include "controller/NestedWait.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace scpc;

class TestNestedWait : public QObject {
    Q_OBJECT
private slots:
    void failureEndsTheWaitInItsCaller() {
        NestedWait wait;
        QTimer::singleShot(0, this, [] {
            QVERIFY(NestedWait::FailInnermost(std::make_exception_ptr(std::runtime_error("sem memória"))));
        });
        try {
            (void)wait.Run();
            QFAIL("the wait ended without the failure");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("sem memória"));
        }
        // Once the wait is over nothing is waiting any more: the failure has nowhere to go.
        QVERIFY(!NestedWait::FailInnermost(std::make_exception_ptr(std::runtime_error("depois"))));
    }

    // Only the innermost wait ends; the one around it goes on to its own wake-up.
    void onlyTheInnermostWaitEnds() {
        NestedWait outer;
        bool innerRaised = false;
        QTimer::singleShot(0, this, [&] {
            NestedWait inner;
            QTimer::singleShot(0, this, [] { NestedWait::FailInnermost(std::make_exception_ptr(42)); });
            try {
                (void)inner.Run();
            } catch (int) {
                innerRaised = true;
            }
            outer.Wake();
        });
        QVERIFY(outer.Run());
        QVERIFY(innerRaised);
    }
};

QTEST_GUILESS_MAIN(TestNestedWait)
#include "tst_nestedwait.moc"
