#pragma once

#include "htmlview/PagePrinter.h"

#include <QString>
#include <functional>

class QWidget;

namespace scpc::htmlview {

struct PrintJobOutcome {
    QString Failure;        // why the work failed, in the operator's words; empty when it did not
    bool Cancelled = false; // stopped by "Cancelar", or by the module ending
};

using PrintWork = std::function<QString(const CancelFlag& cancel, const PrintProgress& progress)>;

// Runs `work` (printing, writing a PDF) away from the window's thread, while a small window titled `title`
// shows the pages done and offers "Cancelar"; the windows keep painting and answering meanwhile. Cancelling,
// or the application beginning to quit (a termination signal), stops the work at the next page.
PrintJobOutcome RunPrintJob(QWidget* parent, const QString& title, PrintWork work);

} // namespace scpc::htmlview
