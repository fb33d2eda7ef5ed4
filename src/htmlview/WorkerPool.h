#pragma once

class QThreadPool;

namespace scpc::htmlview {

// The threads that lay out large pages and draw printed ones. Never Qt's global pool: the toolkit splits
// its own painting (large fills, image conversions) over that pool and waits for it on the window's
// thread, so a long job there would freeze the window while it runs, on a one-core station for the
// job's whole length.
QThreadPool& WorkerPool();

} // namespace scpc::htmlview
