#include "htmlview/PrintJob.h"
#include "htmlview/WorkerPool.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QThreadPool>
#include <QTimer>
#include <exception>

namespace scpc::htmlview {

namespace {

constexpr int kShownAfterMs = 400;

// Shared by the window's thread and the worker; the worker may outlive the wait (the module quitting).
struct JobState {
    std::atomic<bool> Cancel{false};
    bool Done = false;
    PrintJobOutcome Outcome;
};

} // namespace

PrintJobOutcome RunPrintJob(QWidget* parent, const QString& title, PrintWork work) {
    auto state = std::make_shared<JobState>();
    const CancelFlag cancel(state, &state->Cancel);

    // The pages done and a "Cancelar"; closing the window (Esc, or a termination signal rejecting the open
    // dialogs) cancels too.
    QDialog progress(parent);
    progress.setObjectName(QStringLiteral("ProgressoImpressao"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(&progress);
    auto* label = new QLabel(QStringLiteral("Preparando as páginas…"), &progress);
    auto* bar = new QProgressBar(&progress);
    bar->setRange(0, 0);
    bar->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(&progress);
    QPushButton* stop = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("btCancelarImpressao"));
    column->addWidget(label);
    column->addWidget(bar);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &progress, &QDialog::reject);
    QObject::connect(&progress, &QDialog::rejected, [state] { state->Cancel = true; });
    // A short page is done before the window would be worth showing.
    QTimer::singleShot(kShownAfterMs, &progress, [&progress, state] {
        if (!state->Done && !state->Cancel)
            progress.show();
    });

    QPointer<QLabel> shownLabel(label);
    QPointer<QProgressBar> shownBar(bar);
    const PrintProgress report = [shownLabel, shownBar](int done, int total) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [shownLabel, shownBar, done, total] {
            if (!shownLabel || !shownBar || total <= 0)
                return;
            shownLabel->setText(QStringLiteral("Página %1 de %2…").arg(done).arg(total));
            shownBar->setRange(0, total);
            shownBar->setValue(done);
        }, Qt::QueuedConnection);
    };
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    WorkerPool().start([state, cancel, work = std::move(work), report, waiting] {
        PrintJobOutcome outcome;
        try {
            outcome.Failure = work(cancel, report);
        } catch (const LayoutCancelled&) {
            outcome.Cancelled = true;
        } catch (const std::bad_alloc&) {
            outcome.Failure = QStringLiteral("faltou memória para desenhar o relatório");
        } catch (const std::exception& error) {
            outcome.Failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            outcome.Failure = QStringLiteral("uma falha inesperada interrompeu o trabalho");
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state, outcome, waiting] {
            state->Outcome = outcome;
            state->Done = true;
            if (waiting)
                waiting->quit();
        }, Qt::QueuedConnection);
    });
    // exec() ends at once, or does not run, once the application is quitting: the work is told to stop
    // and left to end on its own, holding nothing of this window's.
    while (!state->Done) {
        if (loop.exec() != 0 || QCoreApplication::closingDown())
            break;
    }
    if (!state->Done) {
        state->Cancel = true;
        return {QString(), true};
    }
    return state->Outcome;
}

} // namespace scpc::htmlview
