#include "htmlview/WorkerPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace scpc::htmlview {

QThreadPool& WorkerPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        // At least two, also on one core: a layout and a print may overlap (a zoom while a PDF is saved).
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        // As the global pool is: a job told to stop when the module quits is waited for while the
        // application still exists, since its last step reaches the application.
        qAddPostRoutine([] { WorkerPool().waitForDone(); });
        return created;
    }();
    return *pool;
}

} // namespace scpc::htmlview
