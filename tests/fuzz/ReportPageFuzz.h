#pragma once

// Arbitrary bytes as a report page, taken the whole way the report area takes one: parsed, laid out at the
// area's width, a narrow one and the area at 150 %, its text found in reading order, selected, searched,
// painted, cut into printed pages and written as a PDF to memory. What must hold aborts the process when
// it does not: the fuzz target and the replay of its corpus in the test suite share this.

#include "htmlview/HtmlPage.h"
#include "htmlview/PagePrinter.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

namespace scpc::fuzz {

[[noreturn]] inline void Broken(const char* rule) {
    std::fprintf(stderr, "report page: %s\n", rule);
    std::abort();
}

// What a page came to: its text at the area's width and the PDF's size (0 when none was written).
struct ReportPageOutcome {
    qsizetype Characters = 0;
    qsizetype PdfBytes = 0;
};

inline ReportPageOutcome ExerciseReportPage(const QByteArray& html, const QString& folder) {
    ReportPageOutcome outcome;
    using namespace htmlview;
    HtmlPage page(html, folder, {});
    for (const int width : {980, 320, 653}) {
        page.Layout(width, 674);
        const QString& text = page.FullText();
        const auto& runs = page.Runs();
        if (width == 980)
            outcome.Characters = text.size();
        qsizetype previous = -1;
        for (qsizetype i = 0; i < qsizetype(runs.size()); ++i) {
            const QString& run = runs[size_t(i)].Text;
            const qsizetype start = page.RunStart(i);
            if (start < previous || start + run.size() > text.size() || QStringView(text).mid(start, run.size()) != run)
                Broken("a run is not where the text says");
            previous = start;
        }
        const QSize size = page.Size();
        for (const QPointF point : {QPointF(0, 0), QPointF(width / 2.0, 300), QPointF(size.width(), size.height())}) {
            const qsizetype at = page.OffsetAt(point);
            if (at < -1 || at > text.size() || (at == -1) != runs.empty())
                Broken("a point falls outside the text");
        }
        if (!text.isEmpty()) {
            for (const QRectF& box : page.Boxes(0, text.size()))
                if (!(box.width() >= 0 && box.height() >= 0))
                    Broken("a selected box is inside out");
            const auto [first, end] = page.WordAt(text.size() / 2);
            if (first > end || first < 0 || end > text.size())
                Broken("a word outside the text");
        }
        if (!runs.empty()) {
            // A piece of the page's own text is always found, at a place that holds it.
            const QString sought = runs[runs.size() / 2].Text.left(8);
            if (!sought.trimmed().isEmpty()) {
                const auto found = page.Find(sought);
                if (found.isEmpty())
                    Broken("the page's own text is not found");
                for (const auto& [from, to] : found)
                    if (from < 0 || to > text.size() || FoldForFind(text.mid(from, to - from)) != FoldForFind(sought))
                        Broken("a match that does not match");
            }
        }
        QImage screen(width, 674, QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            QPainter painter(&screen);
            page.Draw(painter, QRect(0, 0, width, 674));
        }
        const QList<int> breaks = page.PageBreaks(600);
        int top = 0;
        for (const int cut : breaks) {
            if (cut <= top && cut != size.height())
                Broken("a printed page of no height");
            top = cut;
        }
        if (breaks.isEmpty() || breaks.last() != size.height())
            Broken("printed pages that do not end with the page");
    }
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const PrintablePage printable{html, folder, {}, {QStringLiteral("Consulta"), QStringLiteral("Teste"), QString()}};
    const QString failure = WritePdf(printable, pdf, QStringLiteral("Teste"), QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    if (failure.isEmpty() && !pdf.data().startsWith("%PDF"))
        Broken("a PDF that is not one");
    outcome.PdfBytes = failure.isEmpty() ? pdf.data().size() : 0;
    return outcome;
}

} // namespace scpc::fuzz
