// The report area's printing and PDF: the dialogs, the file offered, and the work run with its progress.

#include "htmlview/ReportView.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace scpc::htmlview {

TReportView::PrintDialogFunction& TReportView::PrintDialog() {
    static PrintDialogFunction dialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog ask(&printer, parent);
        ask.setWindowTitle(QStringLiteral("Imprimir o relatório"));
        return ask.exec() == QDialog::Accepted;
    };
    return dialog;
}

TReportView::SaveDialogFunction& TReportView::SaveDialog() {
    static SaveDialogFunction dialog = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar o relatório como PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return dialog;
}

QString TReportView::SuggestedPdfName() const {
    // The user's documents, or their home where there is no such folder: never the program's folder,
    // where a report would lie for anyone who can read the program.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString base = m_identity.BaseName;
    // A name, never a path: whatever the caller gave, the file lands in the folder offered.
    base.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_\\-]")));
    const QString name = QStringLiteral("%1_%2.pdf")
                             .arg(base.isEmpty() ? QStringLiteral("relatorio") : base,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm")));
    return QDir(folder).filePath(name);
}

PrintablePage TReportView::Printable() const {
    return {m_html, QFileInfo(m_path).absolutePath(), m_imageFolders, m_identity};
}

PrintJobOutcome TReportView::WritePdfFile(const QString& file) {
    if (!HasPage())
        return {QStringLiteral("não há relatório na tela"), false};
    return RunPrintJob(this, QStringLiteral("Salvando o PDF"),
                       [page = Printable(), file](const CancelFlag& cancel, const PrintProgress& progress) {
                           return SavePdf(page, file, cancel, progress);
                       });
}

bool TReportView::WritePdf(const QString& file) {
    const PrintJobOutcome outcome = WritePdfFile(file);
    return !outcome.Cancelled && outcome.Failure.isEmpty();
}

bool TReportView::SaveAsPdf() {
    if (!HasPage())
        return false;
    QString suggested = SuggestedPdfName();
    for (;;) {
        const QString file = SaveDialog()(this, suggested);
        if (file.isEmpty())
            return false;
        const PrintJobOutcome outcome = WritePdfFile(file);
        if (outcome.Cancelled)
            return false;
        if (outcome.Failure.isEmpty())
            return true;
        // Told, and asked again: the operator chooses another folder or gives up.
        emit Failed(QStringLiteral("O PDF não foi salvo em \"%1\": %2. Escolha outra pasta (ou verifique o espaço "
                                   "livre do disco) e tente de novo.")
                        .arg(QDir::toNativeSeparators(file), outcome.Failure));
        suggested = file;
    }
}

bool TReportView::Print() {
    if (!HasPage())
        return false;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    SetUpPrintedPage(*printer);
    printer->setDocName(QFileInfo(SuggestedPdfName()).completeBaseName());
    printer->setCreator(m_identity.Creator);
    if (!PrintDialog()(*printer, this))
        return false;
    // The work holds what it uses by value: when the module quits meanwhile, it ends on its own after this
    // call has returned.
    const PrintJobOutcome outcome = RunPrintJob(this, QStringLiteral("Imprimindo o relatório"),
        [page = Printable(), printer](const CancelFlag& cancel, const PrintProgress& progress) {
            int pages = 0;
            try {
                pages = PrintPage(page, *printer, QDateTime::currentDateTime(), cancel, progress);
            } catch (const LayoutCancelled&) {
                // What the printer already holds of the job is thrown away.
                printer->abort();
                throw;
            }
            return pages > 0 ? QString() : QStringLiteral("a impressora não aceitou o trabalho");
        });
    if (outcome.Cancelled)
        return false;
    if (!outcome.Failure.isEmpty()) {
        emit Failed(QStringLiteral("O relatório não foi impresso: %1. Verifique a impressora e tente de novo.")
                        .arg(outcome.Failure));
        return false;
    }
    return true;
}

} // namespace scpc::htmlview
