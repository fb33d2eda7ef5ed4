// The report area's engine and view: report pages laid out as a browser lays them out, nothing fetched
// or read beyond the page's and the logos' folders, selection and copy, the keys, large pages, PDF.
#include "controller/Platform.h"
#include "harness/TestDb.h"
#include "htmlview/FindBar.h"
#include "htmlview/HtmlPage.h"
#include "htmlview/PainterContainer.h"
#include "htmlview/ReportView.h"
#include "report/ReportPageFile.h"
#include "ModalWindow.h"
#include "SocketAnswerPage.h"
#include "XmlFixturePage.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace scpc;
using namespace scpc::htmlview;
using scpc::test::ScaledDeadline;
using scpc::test::WhenModalUp;

namespace {

constexpr QSize kArea(980, 674);

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The index of the first run whose text is `text`, from `from` on; -1 when none.
qsizetype FindRun(const HtmlPage& page, const QString& text, qsizetype from = 0) {
    const auto& runs = page.Runs();
    for (qsizetype i = from; i < qsizetype(runs.size()); ++i)
        if (runs[size_t(i)].Text == text)
            return i;
    return -1;
}

// The boxes of the runs "ab" and "cd" of a page holding `body`, laid out at the report area's size;
// null boxes when either is missing.
std::pair<QRect, QRect> BoxesOfAbAndCd(const QString& folder, const QByteArray& body) {
    HtmlPage page("<html><body>" + body + "</body></html>", folder, {});
    page.Layout(kArea.width(), kArea.height());
    const qsizetype ab = FindRun(page, QStringLiteral("ab"));
    const qsizetype cd = FindRun(page, QStringLiteral("cd"));
    if (ab < 0 || cd < 0)
        return {};
    return {page.Runs()[size_t(ab)].Box, page.Runs()[size_t(cd)].Box};
}

bool WaitShown(TReportView& view) {
    return QTest::qWaitFor([&] { return !view.IsLoading(); }, 60000);
}

// `html` written to `path` and shown in `view`, on screen at the report area's size.
void ShowOnScreen(TReportView& view, const QString& path, const QByteArray& html) {
    WriteFile(path, html);
    view.resize(kArea);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.ShowFile(path);
    QVERIFY(WaitShown(view));
}

// Numbered lines in a page of the report's shape: a pre around a centred table of font lines.
QByteArray NumberedPage(int lines) {
    QByteArray html = "<html><head><title>t</title></head><body><pre><B><table width=\"100%\"><tr><td align=\"center\">\n";
    for (int i = 1; i <= lines; ++i)
        html += "<font color=navy size=2>Linha " + QByteArray::number(i).rightJustified(4, '0')
                + " do relat\xF3rio - Valor: " + QByteArray::number(i * 7) + "</font><br>\n";
    return html + "</td></tr></table></body></html>";
}

} // namespace

class TestHtmlView : public QObject {
    Q_OBJECT
    QTemporaryDir m_program;
    std::unique_ptr<ScopedProgramDirectory> m_programDir;

private slots:
    void initTestCase() {
        QVERIFY(m_program.isValid());
        QVERIFY(QDir(m_program.path()).mkpath(QStringLiteral("Programa")));
        m_programDir = std::make_unique<ScopedProgramDirectory>(m_program.filePath(QStringLiteral("Programa")));
    }

    // What the old rich-text widget got wrong, as facts of the layout: fields joined with " - " stay on
    // one line, lines are not double-spaced, and long lines wrap inside the area.
    void reportsAreLaidOutAsABrowserDoes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("353 occurrence") << "answer_353.xml" << "353" << "Ocorrência:" << "Empresa:";
        QTest::newRow("621 score") << "answer_621.xml" << "621" << "Score" << "Probabilidade";
    }
    void reportsAreLaidOutAsABrowserDoes() {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QString path = test::RenderXmlFixture(answer, code).PagePath;
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        HtmlPage page(file.readAll(), QFileInfo(path).absolutePath(), {});
        page.Layout(kArea.width() - 15, kArea.height());

        const qsizetype from = FindRun(page, first);
        QVERIFY2(from >= 0, qPrintable(page.Text()));
        const qsizetype to = FindRun(page, last, from);
        QVERIFY(to > from);
        QCOMPARE(page.Runs()[size_t(to)].Box.top(), page.Runs()[size_t(from)].Box.top());

        // Nothing wider than the area: the long notices wrap.
        QCOMPARE(page.Size().width(), page.LaidOutWidth());
        for (const TextRun& run : page.Runs())
            QVERIFY2(run.Box.right() <= page.LaidOutWidth(), qPrintable(run.Text));

        // Lines of the small report font follow each other closely (the old widget left a blank line's
        // height between them). The small font's line is the most common run height, whatever the fonts.
        QMap<int, int> heights;
        for (const TextRun& run : page.Runs())
            ++heights[run.Box.height()];
        const int small = std::max_element(heights.begin(), heights.end()).key();
        int closeLines = 0, lines = 0;
        for (size_t i = 1; i < page.Runs().size(); ++i) {
            const QRect& a = page.Runs()[i - 1].Box;
            const QRect& b = page.Runs()[i].Box;
            if (a.height() == small && b.height() == small && b.top() > a.top()) {
                ++lines;
                closeLines += b.top() - a.top() <= small + 2;
            }
        }
        QVERIFY(lines > 10);
        QVERIFY2(closeLines * 10 >= lines * 8, qPrintable(QStringLiteral("%1 of %2").arg(closeLines).arg(lines)));
    }

    // A <br> after a <br> is a blank line; one that ends a line of text adds nothing.
    void lineBreaksAsInABrowser() {
        HtmlPage page("<html><body><font size=2>um</font><br><font size=2>dois</font><br><br>"
                      "<font size=2>tres</font></body></html>", m_program.path(), {});
        page.Layout(400, 300);
        QCOMPARE(page.Text(), QStringLiteral("um\ndois\ntres"));
        const int first = page.Runs()[1].Box.top() - page.Runs()[0].Box.top();
        const int blank = page.Runs()[2].Box.top() - page.Runs()[1].Box.top();
        QVERIFY(first > 0);
        QVERIFY2(blank > first * 3 / 2, qPrintable(QStringLiteral("%1 %2").arg(first).arg(blank)));
    }

    // Blanks collapse in ordinary text and stay in preformatted text (where a line is measured whole).
    void blanksCollapseOutsidePre() {
        HtmlPage plain("<html><body><p>a     b</p><pre>a     b\nc</pre></body></html>", m_program.path(), {});
        plain.Layout(400, 300);
        QCOMPARE(plain.Text(), QStringLiteral("a b\na     b\nc"));
    }

    // Text that is nothing but blanks, in an element of its own (the text reports pad every line so):
    // in preformatted text it keeps one column per blank and its line breaks; between a table's rows it
    // makes nothing.
    void blankOnlyTextKeepsItsColumns_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("line");
        QTest::newRow("blanks alone") << QByteArray("<pre><font color=red>ab</font><font color=navy>     </font>"
                                                    "<font color=red>cd</font></pre>")
                                      << 7 << 0;
        QTest::newRow("across a line break") << QByteArray("<pre><font>ab</font><font>   \n  </font><font>cd</font></pre>")
                                             << 2 << 1;
        QTest::newRow("a line of blanks") << QByteArray("<pre><font>ab</font>\n<font>        </font>\n<font>cd</font></pre>")
                                          << 0 << 2;
        QTest::newRow("left open in a table") << QByteArray("<pre><B><table>\n<font>ab</font>\n<font>   </font>\n"
                                                            "<font>cd</font>\n</table></pre>")
                                              << 5 << 0;
        QTest::newRow("between a table's rows") << QByteArray("<table cellspacing=0 cellpadding=0>  \n <tr>  <td>ab</td>  </tr>\n"
                                                              "  <tr>\n <td>cd</td>\n </tr>  </table>")
                                                << 0 << 1;
    }
    void blankOnlyTextKeepsItsColumns() {
        QFETCH(QByteArray, body);
        QFETCH(int, column);
        QFETCH(int, line);
        const auto [first, second] = BoxesOfAbAndCd(m_program.path(), body);
        QVERIFY(!first.isNull() && !second.isNull());
        const double advance = first.width() / 2.0;
        QCOMPARE(qRound((second.left() - first.left()) / advance), column);
        QCOMPARE(qRound(double(second.top() - first.top()) / first.height()), line);
    }

    // Lines are as tall as Chromium makes them on pages without a DOCTYPE: in a cell and in preformatted
    // text a line is as tall as the fonts on it, unless it holds text of the block's own (a blank between
    // two fonts counts) or is a line break standing alone; then it takes the block font's height.
    void linesAreAsTallAsInABrowser_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pitch");
        QTest::newRow("text in the cell") << QByteArray("<table cellspacing=0 cellpadding=0><tr><td>ab</td></tr>"
                                                        "<tr><td>cd</td></tr></table>")
                                          << 18;
        QTest::newRow("small font only") << QByteArray("<table cellspacing=0 cellpadding=0><tr><td><font size=2>ab</font>"
                                                       "</td></tr><tr><td><font size=2>cd</font></td></tr></table>")
                                         << 16;
        QTest::newRow("text and a small font") << QByteArray("<table cellspacing=0 cellpadding=0><tr><td>ab <font size=2>x"
                                                             "</font></td></tr><tr><td>cd</td></tr></table>")
                                               << 18;
        QTest::newRow("monospace, in a pre") << QByteArray("<pre><B><table cellspacing=0 cellpadding=0><tr><td>ab</td></tr>"
                                                           "<tr><td>cd</td></tr></table></pre>")
                                             << 18;
        QTest::newRow("fonts apart on a cell's line") << QByteArray("<pre><B><table cellspacing=0 cellpadding=0><tr><td>"
                                                                    "<font size=2>ab</font>\n<font size=2>x</font>\n<br>"
                                                                    "<font size=2>cd</font>\n<font size=2>y</font>"
                                                                    "</td></tr></table></pre>")
                                                      << 18;
        QTest::newRow("preformatted small fonts") << QByteArray("<pre><font size=2>ab</font>\n<font size=2>cd</font></pre>")
                                                  << 14;
        QTest::newRow("a blank preformatted line") << QByteArray("<pre><font size=2>ab</font>\n\n<font size=2>cd</font></pre>")
                                                   << 32;
        QTest::newRow("preformatted text of its own") << QByteArray("<pre>own <font size=2>ab</font>\nown <font size=2>cd"
                                                                    "</font></pre>")
                                                      << 18;
    }
    void linesAreAsTallAsInABrowser() {
        QFETCH(QByteArray, body);
        QFETCH(int, pitch);
        const auto [first, second] = BoxesOfAbAndCd(m_program.path(), body);
        QVERIFY(!first.isNull() && !second.isNull());
        QCOMPARE(second.top() - first.top(), pitch);
    }

    // A text report keeps the bureau's lines as they came: each on a line of its own, in order, in
    // monospace columns, a line of blanks included, below the banner and above the closing rule.
    void textReportLinesStandOneUnderAnother_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("lines");
        const auto numbered = [](int from, int count) {
            QStringList lines;
            for (int i = from; i < from + count; ++i)
                lines << QStringLiteral("LINHA %1  DEBITO R$ %2,00   LOJA %3").arg(i, 2, 10, QChar(u'0')).arg(i * 37).arg(i);
            return lines;
        };
        const QStringList one{QStringLiteral("SCPC - CONSULTA BASICA                    15/12/2026  10:44"),
                              QStringLiteral("RESULTADO : 000 NADA CONSTA"), QStringLiteral("NOME      : JOSE DA SILVA")};
        QTest::newRow("one block") << test::SocketBlock(u'0', u'0', one) << one;
        QTest::newRow("three blocks")
            << test::SocketBlock(u'1', u'2', numbered(1, 12)) + test::SocketBlock(u'1', u'2', numbered(13, 12)) +
                   test::SocketBlock(u'0', u'2', numbered(25, 12))
            << numbered(1, 36);
        const QStringList occurrence{QStringLiteral("RESULTADO : 002 CONSTAM REGISTROS"), QStringLiteral("DEBITOS"),
                                     QStringLiteral("OCORRENCIA DE DEBITO EM ABERTO - CONFIRME COM O CLIENTE")};
        QTest::newRow("occurrence") << test::SocketBlock(u'0', u'2', occurrence) << occurrence;
        const QStringList blanks{QStringLiteral("ANTES DA LINHA EM BRANCO"), QString(79, u' '),
                                 QStringLiteral("   DEPOIS, COM TRES BRANCOS A FRENTE")};
        QTest::newRow("a line of blanks") << test::SocketBlock(u'0', u'0', blanks) << blanks;
    }
    void textReportLinesStandOneUnderAnother() {
        QFETCH(QString, answer);
        QFETCH(QStringList, lines);
        const QString path = test::RenderSocketAnswer(answer).PagePath;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        HtmlPage page(file.readAll(), QFileInfo(path).absolutePath(), {});
        page.Layout(kArea.width() - 15, kArea.height());
        const auto& runs = page.Runs();
        // The run holding a bureau line, whatever blanks the run keeps around it; -1 when none.
        const auto lineRun = [&](const QString& line, qsizetype from) {
            for (qsizetype i = from; i < qsizetype(runs.size()); ++i)
                if (runs[size_t(i)].Text.trimmed() == line.trimmed())
                    return i;
            return qsizetype(-1);
        };
        const auto leading = [](const QString& text) {
            qsizetype n = 0;
            while (n < text.size() && text[n] == u' ')
                ++n;
            return n;
        };

        // The first line's run gives the character advance; the lines below it give the pitch.
        const qsizetype first = lineRun(lines.first(), 0);
        QVERIFY2(first >= 0, qPrintable(page.Text()));
        const TextRun& top = runs[size_t(first)];
        const QRect origin = top.Box;
        const double advance = double(origin.width()) / top.Text.size();
        const int left = origin.left() - qRound(leading(top.Text) * advance);
        const qsizetype rule = lineRun(QString(83, u'='), first);
        QVERIFY(rule > first);
        int pitch = 0;
        qsizetype from = first + 1;
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const qsizetype at = lineRun(lines[i], from);
            QVERIFY2(at >= 0 && at < rule, qPrintable(lines[i]));
            const TextRun& run = runs[size_t(at)];
            if (pitch == 0)
                pitch = (run.Box.top() - origin.top()) / i;
            QVERIFY(pitch > 0);
            // Its own line, in the order received: a line of blanks keeps its place.
            QCOMPARE(run.Box.top(), origin.top() + i * pitch);
            // Monospace from the same left edge: leading blanks are columns, every character one advance.
            QCOMPARE(qRound((run.Box.left() - left) / advance) + leading(run.Text), leading(lines[i]));
            QVERIFY2(qAbs(run.Box.width() - advance * run.Text.size()) <= 1, qPrintable(run.Text));
            from = at + 1;
        }
        // The report's small monospace line, as a browser sets it in preformatted text.
        QCOMPARE(pitch, 14);
        // The banner above the bureau's first line, the closing rule below its last.
        QVERIFY(runs.front().Box.bottom() <= origin.top());
        QVERIFY(runs[size_t(rule)].Box.top() > origin.top() + (lines.size() - 1) * pitch);
    }

    // Images only from the page's folder and the folders given; no other scheme, no way out by "..",
    // by a link or by an absolute path.
    void imagesComeOnlyFromTheAllowedFolders_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("beside the page") << "logo.png" << true;
        QTest::newRow("logo folder, absolute") << "@logos/marca.png" << true;
        QTest::newRow("logo folder, file URL") << "file://@logos/marca.png" << true;
        QTest::newRow("up and out") << "../fora.png" << false;
        QTest::newRow("link pointing out") << "atalho.png" << false;
        QTest::newRow("absolute elsewhere") << "@root/fora.png" << false;
        QTest::newRow("http") << "http://127.0.0.1:9/x.png" << false;
        QTest::newRow("missing") << "nao-existe.png" << false;
    }
    void imagesComeOnlyFromTheAllowedFolders() {
        QFETCH(QString, source);
        QFETCH(bool, allowed);
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("pagina")) && dir.mkpath(QStringLiteral("logos")));
        for (const char* name : {"pagina/logo.png", "logos/marca.png", "fora.png"})
            WriteFile(dir.filePath(QLatin1String(name)), "png");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("fora.png")), dir.filePath(QStringLiteral("pagina/atalho.png"))));
        source.replace(QStringLiteral("@logos"), dir.filePath(QStringLiteral("logos")));
        source.replace(QStringLiteral("@root"), root.path());

        PainterContainer container({dir.filePath(QStringLiteral("pagina")), dir.filePath(QStringLiteral("logos"))});
        QCOMPARE(!container.ImageFile(source).isEmpty(), allowed);
    }

    // A page that names remote style sheets, scripts and images: nothing reaches the network.
    void remoteResourcesAreNeverFetched() {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
        const QString path = m_program.filePath(QStringLiteral("remoto.html"));
        WriteFile(path, "<html><head><link rel=\"stylesheet\" href=\"" + remote + "/x.css\"><script src=\"" + remote
                            + "/x.js\"></script><style>@import url(" + remote + "/y.css);</style></head>"
                            "<body background=\"" + remote + "/fundo.png\"><img src=\"" + remote + "/x.png\">"
                            "<iframe src=\"" + remote + "/\"></iframe><a href=\"" + remote + "/\">link</a>"
                            "<script>document.write('executado')</script>texto</body></html>");
        TReportView view;
        view.resize(kArea);
        view.show();
        view.ShowFile(path);
        QVERIFY(WaitShown(view));
        QVERIFY(view.HasPage());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // Waits for nothing to come: nothing on the page may reach the listener, so the pause only gives a
        // wrong fetch the chance to show; a slow machine cannot fail this.
        QTest::qWait(300);
        QVERIFY(!listener.hasPendingConnections());
        QVERIFY(!listener.waitForNewConnection(100));
        QVERIFY(view.Text().contains(QStringLiteral("texto")));
        QVERIFY(!view.Text().contains(QStringLiteral("executado")));
    }

    // Select all and copy, and a drag from one word to another.
    void selectionIsCopied() {
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("copia.html")), NumberedPage(3));
        if (QTest::currentTestFailed())
            return;

        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Linha 0001 do relatório - Valor: 7\nLinha 0002 do relatório - Valor: 14\n"
                                "Linha 0003 do relatório - Valor: 21"));

        const auto& runs = view.Page()->Runs();
        const qsizetype from = FindRun(*view.Page(), QStringLiteral("0002"));
        const qsizetype to = FindRun(*view.Page(), QStringLiteral("Valor:"), from);
        QVERIFY(from >= 0 && to > from);
        const QRect first = runs[size_t(from)].Box;
        const QRect last = runs[size_t(to)].Box;
        const QPoint start(first.left() + 1, first.center().y());
        const QPoint end(last.right() - 1, last.center().y());
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(view.viewport()->mapToGlobal(end)), Qt::LeftButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
        QCOMPARE(view.SelectedText(), QStringLiteral("0002 do relatório - Valor:"));
    }

    // Wheel, Page Down, arrows, Home and End scroll a long page.
    void keysAndWheelScroll() {
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("longa.html")), NumberedPage(300));
        if (QTest::currentTestFailed())
            return;
        QScrollBar* bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(bar->value(), bar->pageStep() + bar->singleStep());
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QWheelEvent wheel(QPointF(100, 100), view.viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        QVERIFY(bar->value() > 0);
    }

    // A large page is laid out away from the window and arrives whole; a page beyond the limit is
    // refused with a message and no page to print.
    void largePagesArriveAndHugeOnesAreRefused() {
        const QString path = m_program.filePath(QStringLiteral("grande.html"));
        // Large in bytes, quick to lay out: most of it a comment.
        QByteArray html = NumberedPage(40);
        html.replace("<body>", "<body><!-- " + QByteArray(TReportView::kLaidOutAtOnce, 'x') + " -->");
        QVERIFY(html.size() > TReportView::kLaidOutAtOnce);
        WriteFile(path, html);
        TReportView view;
        view.resize(kArea);
        view.show();
        QSignalSpy changed(&view, &TReportView::PageChanged);
        view.ShowFile(path);
        QVERIFY(view.IsLoading());
        QVERIFY(!view.HasPage());
        QVERIFY(WaitShown(view));
        QVERIFY(view.HasPage());
        QVERIFY(view.Text().endsWith(QStringLiteral("Linha 0040 do relatório - Valor: 280")));

        // Resized while a large page is laid out, and again before it arrives: the page ends at the
        // area's final width, wrapped for it.
        view.ShowFile(path);
        QVERIFY(view.IsLoading());
        view.resize(600, kArea.height());
        view.resize(420, kArea.height());
        QVERIFY(WaitShown(view));
        QTRY_VERIFY(view.HasPage());
        const int area = view.viewport()->width() +
                         (view.verticalScrollBar()->isVisible() ? view.verticalScrollBar()->width() : 0);
        QVERIFY2(qAbs(view.Page()->LaidOutWidth() - area) <=
                     view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view),
                 qPrintable(QStringLiteral("%1 for %2").arg(view.Page()->LaidOutWidth()).arg(area)));
        for (const TextRun& run : view.Page()->Runs())
            QVERIFY2(run.Box.right() <= view.Page()->LaidOutWidth(), qPrintable(run.Text));
        view.resize(kArea);
        QVERIFY(WaitShown(view));

        const QString huge = m_program.filePath(QStringLiteral("enorme.html"));
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(TReportView::kLargestPage + 1));
        file.close();
        view.ShowFile(huge);
        QVERIFY(!view.IsLoading());
        QVERIFY(!view.HasPage());
        QVERIFY2(view.Notice().contains(QStringLiteral("mais do que esta janela mostra")), qPrintable(view.Notice()));
        QVERIFY(!view.SaveAsPdf());
        QVERIFY(changed.size() >= 3);
    }

    // A layout nobody waits for stops: while the page is built, while it is laid out; and a view given
    // another page while a large one is being laid out ends up showing the other one.
    void aLayoutNoLongerWantedStops() {
        auto cancel = std::make_shared<std::atomic<bool>>(true);
        QVERIFY_THROWS_EXCEPTION(LayoutCancelled, HtmlPage(NumberedPage(5), m_program.path(), {}, cancel));
        *cancel = false;
        HtmlPage page(NumberedPage(5), m_program.path(), {}, cancel);
        *cancel = true;
        QVERIFY_THROWS_EXCEPTION(LayoutCancelled, page.Layout(600, 400));

        const QString large = m_program.filePath(QStringLiteral("abandonada.html"));
        WriteFile(large, NumberedPage(9000));
        const QString small = m_program.filePath(QStringLiteral("seguinte.html"));
        WriteFile(small, NumberedPage(2));
        TReportView view;
        view.resize(kArea);
        view.ShowFile(large);
        QVERIFY(view.IsLoading());
        view.ShowFile(small);
        QVERIFY(WaitShown(view));
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
        QVERIFY(view.Text().endsWith(QStringLiteral("Linha 0002 do relatório - Valor: 14")));
    }

    // The PDF holds every line once, whole and in order, over several A4 pages, logos included.
    void pdfKeepsLinesWholeAndInOrder() {
        QTemporaryDir out;
        QDir dir(out.path());
        QVERIFY(dir.mkpath(QStringLiteral("logos")));
        QImage logo(120, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logos/marca.png"))));
        const QString path = dir.filePath(QStringLiteral("relatorio.html"));
        QByteArray html = NumberedPage(250);
        html.replace("<pre>", "<img src=\"" + dir.filePath(QStringLiteral("logos/marca.png")).toUtf8() + "\"><pre>");
        WriteFile(path, html);
        TReportView view;
        view.SetImageFolders({dir.filePath(QStringLiteral("logos"))});
        const QString header = QStringLiteral("529.982.247-25 — Consulta Completa PF");
        view.SetPrintIdentity({QStringLiteral("Consulta_52998224725"), header, QStringLiteral("Teste")});
        view.resize(kArea);
        view.ShowFile(path);
        QVERIFY(WaitShown(view));
        const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(view.WritePdf(pdf));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(30000) && text.exitCode() == 0, "pdftotext (poppler-utils) must be installed");
        const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(extracted.count(QLatin1Char('\f')) >= 3);
        // Every page says whose report it is, when it was printed and which page of how many it is.
        const QStringList pages = extracted.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const QString printedAt = before.toString(QStringLiteral("dd/MM/yyyy HH:"));
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(header), qPrintable(pages[i].left(200)));
            QVERIFY2(pages[i].contains(printedAt), qPrintable(pages[i].left(200)));
            QVERIFY2(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size())),
                     qPrintable(pages[i].right(200)));
        }
        qsizetype at = 0;
        for (int i = 1; i <= 250; ++i) {
            const QString line = QStringLiteral("Linha %1 do relatório - Valor: %2").arg(i, 4, 10, QLatin1Char('0')).arg(i * 7);
            const qsizetype found = extracted.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line));
            QVERIFY2(extracted.count(line) == 1, qPrintable(line));
            at = found + line.size();
        }
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(images.waitForFinished(30000));
        QCOMPARE(images.readAllStandardOutput().count("image"), 1);
    }

    // The PDF's name offered in the documents folder, and what the save dialog is asked.
    void savingAsPdfOffersTheDocumentsFolder() {
        QStandardPaths::setTestModeEnabled(true);
        const QString path = m_program.filePath(QStringLiteral("nome.html"));
        WriteFile(path, NumberedPage(2));
        TReportView view;
        view.SetPrintIdentity({QStringLiteral("Consulta_52998224725"), QString(), QString()});
        view.ShowFile(path);
        QVERIFY(WaitShown(view));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QTemporaryDir out;
        const QString notAFolder = QDir(out.path()).filePath(QStringLiteral("arquivo.txt"));
        WriteFile(notAFolder, "x");
        // A folder that cannot take the file, one that does not exist, then one that can: each refusal is
        // told, leaves nothing, and the dialog opens again where the operator left it.
        const QStringList answers{notAFolder + QStringLiteral("/salvo.pdf"),
                                  QDir(out.path()).filePath(QStringLiteral("nao-existe/salvo.pdf")),
                                  QDir(out.path()).filePath(QStringLiteral("salvo.pdf"))};
        QStringList offered;
        TReportView::SaveDialogFunction previous = std::exchange(TReportView::SaveDialog(),
            [&](QWidget*, const QString& suggested) {
                offered << suggested;
                return answers.value(offered.size() - 1);
            });
        QSignalSpy failed(&view, &TReportView::Failed);
        const bool saved = view.SaveAsPdf();
        QCOMPARE(offered.size(), 3);
        QCOMPARE(failed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString message = failed[i].first().toString();
            QVERIFY2(message.startsWith(QStringLiteral("O PDF não foi salvo em \"%1\"").arg(answers[i])), qPrintable(message));
            QCOMPARE(offered[i + 1], answers[i]);
        }
        QVERIFY(saved);
        const QFileInfo pdf(answers[2]);
        QVERIFY(pdf.size() > 0);
        // Readable by the user alone, as the report page is.
        QCOMPARE(pdf.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("arquivo.txt"), QStringLiteral("salvo.pdf")}));
        QCOMPARE(QFileInfo(offered.first()).absolutePath(), QDir(documents).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^Consulta_52998224725_\\d{4}-\\d\\d-\\d\\d_\\d{4}\\.pdf$"))
                     .match(QFileInfo(offered.first()).fileName()).hasMatch(), qPrintable(offered.first()));

        // Without a documents folder the home folder is offered, never the program's.
        QVERIFY(QDir(documents).removeRecursively());
        offered.clear();
        TReportView::SaveDialog() = [&](QWidget*, const QString& suggested) {
            offered << suggested;
            return QString();
        };
        QVERIFY(!view.SaveAsPdf());
        TReportView::SaveDialog() = previous;
        QCOMPARE(QFileInfo(offered.value(0)).absolutePath(), QDir::home().absolutePath());
    }

    // In preformatted text a drag selects from the character under the press to the one under the release,
    // blanks kept and line ends between lines; a double click selects a word.
    void selectionGoesByCharacter_data() {
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<QString>("selected");

        QTest::newRow("inside a line") << 0 << 5 << 0 << 19 << "123.456.789-09";
        QTest::newRow("blanks kept") << 0 << 13 << 0 << 27 << "789-09  NOME: ";
        QTest::newRow("across lines") << 0 << 27 << 1 << 8 << "JOSE\nSITUACAO";
        QTest::newRow("backwards") << 1 << 8 << 0 << 27 << "JOSE\nSITUACAO";
    }
    void selectionGoesByCharacter() {
        QFETCH(int, fromLine);
        QFETCH(int, fromColumn);
        QFETCH(int, toLine);
        QFETCH(int, toColumn);
        QFETCH(QString, selected);
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("caracteres.html")),
                     "<html><body><pre><font face=\"Courier New\">CPF: 123.456.789-09  NOME: JOSE</font>\n"
                     "<font face=\"Courier New\">SITUACAO: REGULAR</font>\n</pre></body></html>");
        if (QTest::currentTestFailed())
            return;
        const auto& runs = view.Page()->Runs();
        QCOMPARE(runs.size(), size_t(2));
        // The boundary before a column: the run's left edge plus that many advances of its face.
        const auto at = [&](int line, int column) {
            const TextRun& run = runs[size_t(line)];
            const qreal advance = qreal(run.Box.width()) / run.Text.size();
            return QPoint(qRound(run.Box.left() + advance * column), run.Box.center().y());
        };
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(fromLine, fromColumn));
        QMouseEvent move(QEvent::MouseMove, QPointF(at(toLine, toColumn)),
                         QPointF(view.viewport()->mapToGlobal(at(toLine, toColumn))), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(toLine, toColumn));
        QCOMPARE(view.SelectedText(), selected);
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);

        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at(1, 12));
        QCOMPARE(view.SelectedText(), QStringLiteral("REGULAR"));
    }

    // Finding ignores case and accents, finds across words, and says when there is nothing.
    void findIgnoresCaseAndAccents_data() {
        QTest::addColumn<QString>("sought");
        QTest::addColumn<int>("count");

        QTest::newRow("plain") << "goncalves" << 3;
        QTest::newRow("accented") << "Gonçalves" << 3;
        QTest::newRow("capitals") << "GONCALVES" << 3;
        QTest::newRow("across words") << "gonçalves da s" << 1;
        QTest::newRow("accent in the page only") << "jose" << 2;
        QTest::newRow("no match") << "pereira" << 0;
    }
    void findIgnoresCaseAndAccents() {
        QFETCH(QString, sought);
        QFETCH(int, count);
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("nomes.html")),
                     "<html><body><p>JOS\xC9 GON\xC7" "ALVES</p><pre>GONCALVES DA SILVA\nJOSE DE Gon\xE7" "alves</pre>"
                     "</body></html>");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(view.Find(sought), count);
        QCOMPARE(view.CurrentMatch(), count > 0 ? 0 : -1);
        const QString folded = FoldForFind(sought);
        for (int i = 0; i < count; ++i) {
            const auto [first, end] = view.Match(i);
            QCOMPARE(FoldForFind(view.Text().mid(first, end - first)), folded);
        }
    }

    // The find bar: Ctrl+F opens it, Enter and F3 go on, Shift goes back and wraps around, the current match
    // comes into view, Esc closes it and gives the focus back; a page too large to lay out at once is
    // searched the same.
    void findBarKeys() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* view = new TReportView(&window);
        auto* bar = new TFindBar(view, &window);
        column->addWidget(view);
        column->addWidget(bar);
        window.resize(kArea + QSize(0, 40));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString path = m_program.filePath(QStringLiteral("busca.html"));
        const QByteArray html = NumberedPage(9000);
        QVERIFY(html.size() > TReportView::kLaidOutAtOnce);
        WriteFile(path, html);
        view->ShowFile(path);
        QVERIFY(WaitShown(*view));
        view->setFocus();

        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->Field());
        QTest::keyClicks(bar->Field(), QStringLiteral("relatorio - valor: 7"));
        // "Valor: 7", "Valor: 70", "Valor: 700" … every number that starts with 7.
        const int count = int(view->Text().count(QStringLiteral("relatório - Valor: 7")));
        QVERIFY(count > 100);
        QCOMPARE(view->MatchCount(), count);
        QCOMPARE(bar->CountText(), QStringLiteral("1 de %1").arg(count));
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        QCOMPARE(bar->CountText(), QStringLiteral("2 de %1").arg(count));
        // Laid out again for another zoom (away from the window, the page being large), the search and its
        // place stay.
        view->ZoomIn();
        QVERIFY(view->IsLoading());
        QVERIFY(WaitShown(*view));
        QCOMPARE(bar->CountText(), QStringLiteral("2 de %1").arg(count));
        view->SetZoomPercent(100);
        QVERIFY(WaitShown(*view));
        QTest::keyClick(bar->Field(), Qt::Key_F3);
        QCOMPARE(view->CurrentMatch(), 2);
        QTest::keyClick(bar->Field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(bar->Field(), Qt::Key_F3, Qt::ShiftModifier);
        QTest::keyClick(bar->Field(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar->CountText(), QStringLiteral("%1 de %1").arg(count));
        // The last match is far down the page, and on screen.
        const auto [first, end] = view->Match(count - 1);
        const QList<QRectF> boxes = view->Page()->Boxes(first, end);
        QVERIFY(!boxes.isEmpty());
        const int top = view->verticalScrollBar()->value();
        QVERIFY2(boxes.first().top() >= top && boxes.first().bottom() <= top + view->viewport()->height(),
                 qPrintable(QStringLiteral("%1 not in %2").arg(boxes.first().top()).arg(top)));
        QTest::keyClick(bar->Field(), Qt::Key_Return);
        QCOMPARE(bar->CountText(), QStringLiteral("1 de %1").arg(count));

        QTest::keyClick(bar->Field(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(view->MatchCount(), 0);
        bar->Field()->clear();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(bar->Field(), QStringLiteral("pereira"));
        QCOMPARE(bar->CountText(), QStringLiteral("Nenhum resultado"));
    }

    // Zoom lays the page out again for the area divided by the zoom: lines rewrap, no horizontal bar, the
    // text at the top stays at the top; Ctrl 0 goes back, and Ctrl and the wheel zoom too.
    void zoomLaysThePageOutAgain() {
        const QString path = test::RenderXmlFixture(QStringLiteral("answer_621.xml"), QStringLiteral("621")).PagePath;
        QVERIFY(!path.isEmpty());
        TReportView view;
        view.resize(kArea);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.ShowFile(path);
        QVERIFY(WaitShown(view));
        // At the page's top, a new layout leaves it at the top: the logos above the first text stay in view.
        view.SetZoomPercent(110);
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        view.SetZoomPercent(100);
        QSignalSpy changed(&view, &TReportView::ZoomChanged);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        const qsizetype top = view.Page()->OffsetAt(QPointF(0, view.verticalScrollBar()->value()));
        const int width = view.Page()->LaidOutWidth();

        QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(WaitShown(view));
        QCOMPARE(view.ZoomPercent(), 125);
        // Every line fits at 125 %: no horizontal bar.
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view.ZoomPercent(), 150);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last().first().toInt(), 150);
        QVERIFY(WaitShown(view));
        QVERIFY2(qAbs(view.Page()->LaidOutWidth() - width / 1.5) <= 2,
                 qPrintable(QStringLiteral("%1 at 150 %").arg(view.Page()->LaidOutWidth())));
        // Lines rewrap; only the rows of "=" that cannot wrap run past the area, as in a browser's window of
        // the same width.
        for (const TextRun& run : view.Page()->Runs())
            QVERIFY2(run.Box.right() <= view.Page()->LaidOutWidth() || run.Text.count(QLatin1Char('=')) == run.Text.size(),
                     qPrintable(run.Text));
        // The text that was at the top is at the top, now half as large again.
        const QList<QRectF> kept = view.Page()->Boxes(top, top + 1);
        QVERIFY(!kept.isEmpty());
        QVERIFY2(qAbs(kept.first().top() * 1.5 - view.verticalScrollBar()->value()) <= 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(kept.first().top() * 1.5).arg(view.verticalScrollBar()->value())));

        QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.ZoomPercent(), 100);
        QCOMPARE(view.Page()->LaidOutWidth(), width);
        QWheelEvent wheel(QPointF(100, 100), view.viewport()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.ZoomPercent(), 110);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.ZoomPercent(), 90);
        for (int i = 0; i < 10; ++i)
            view.ZoomOut();
        QCOMPARE(view.ZoomPercent(), TReportView::ZoomSteps().front());
    }

    // Saving a long PDF shows its progress with a "Cancelar"; cancelling it (as a termination signal does,
    // by rejecting the window) stops it and leaves no file, while the window kept answering.
    void aLongPdfCanBeCancelled() {
        QTemporaryDir out;
        const QString path = QDir(out.path()).filePath(QStringLiteral("longo.html"));
        TReportView view;
        ShowOnScreen(view, path, NumberedPage(6000));
        if (QTest::currentTestFailed())
            return;
        // As on a one-core station, where Qt's global pool has one thread: the toolkit's own painting waits
        // for that pool, so a job of ours there would hold the window until it ends.
        QThreadPool& toolkitPool = *QThreadPool::globalInstance();
        const int toolkitThreads = toolkitPool.maxThreadCount();
        toolkitPool.setMaxThreadCount(1);
        const auto restore = qScopeGuard([&] { toolkitPool.setMaxThreadCount(toolkitThreads); });
        // The window kept answering while the pages were drawn: a timer of the window's thread kept ticking.
        int ticks = 0;
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
        heartbeat.start(20);
        const auto started = [](QDialog& progress) {
            auto* bar = progress.findChild<QProgressBar*>();
            return bar && bar->value() > 0;
        };
        // The first page is counted only once the whole report is laid out for print, which on one busy core
        // takes several seconds: this wait has a long deadline of its own.
        const WhenModalUp<QDialog> cancelling([](QDialog& progress) { progress.reject(); },
                                              WhenModalUp<QDialog>::NextWindow, ScaledDeadline(60000), started);
        const QString pdf = QDir(out.path()).filePath(QStringLiteral("longo.pdf"));
        const bool written = view.WritePdf(pdf);
        QCOMPARE(cancelling.acted(), 1);
        QVERIFY(!written);
        QVERIFY(ticks > 5);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("longo.html")});
    }

    // A screen reader reads the report: a read-only document with the page's text, where each character is
    // on screen, and a selection it can read and make.
    void theReportIsReadableByAssistiveTechnology() {
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("leitor.html")), NumberedPage(40));
        if (QTest::currentTestFailed())
            return;
        QAccessibleInterface* report = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(report);
        QCOMPARE(report->role(), QAccessible::Document);
        QVERIFY(report->state().readOnly);
        QCOMPARE(report->text(QAccessible::Name), QStringLiteral("Relatório"));
        QAccessibleTextInterface* text = report->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(view.Text().size()));
        QCOMPARE(text->text(0, text->characterCount()), view.Text());
        const int line = int(view.Text().indexOf(QStringLiteral("Linha 0003")));
        int lineStart = -1, lineEnd = -1;
        QCOMPARE(text->textAtOffset(line + 2, QAccessible::LineBoundary, &lineStart, &lineEnd).trimmed(),
                 QStringLiteral("Linha 0003 do relatório - Valor: 21"));
        QCOMPARE(lineStart, line);

        // Where a character is drawn, and which character is at a point.
        const QRect box = text->characterRect(line);
        QVERIFY(!box.isEmpty());
        QVERIFY(QRect(view.viewport()->mapToGlobal(QPoint(0, 0)), view.viewport()->size()).contains(box.center()));
        QCOMPARE(text->offsetAtPoint(box.topLeft() + QPoint(1, box.height() / 2)), line);

        text->setSelection(0, line, line + 10);
        QCOMPARE(view.SelectedText(), QStringLiteral("Linha 0003"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::make_pair(start, end), std::make_pair(line, line + 10));
        QCOMPARE(text->cursorPosition(), line + 10);
    }

    // At a device pixel ratio of 2 the text is drawn at the screen's own resolution, not enlarged from a
    // drawing at 1, and the page keeps its layout in logical pixels.
    void sharpAtAnyScale_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void sharpAtAnyScale() {
        QFETCH(qreal, ratio);
        TReportView view;
        ShowOnScreen(view, m_program.filePath(QStringLiteral("nitido.html")), NumberedPage(60));
        if (QTest::currentTestFailed())
            return;
        const int width = view.Page()->LaidOutWidth();
        const QSize logical = view.viewport()->size();
        const auto drawn = [&](qreal at) {
            QImage image((QSizeF(logical) * at).toSize(), QImage::Format_RGB32);
            image.setDevicePixelRatio(at);
            image.fill(Qt::white);
            view.viewport()->render(&image);
            return image;
        };
        const QImage scaled = drawn(ratio);
        // The same drawing at 1, enlarged: what a blurry (or blocky) screen would show.
        const QImage enlarged = drawn(1).scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage blocky = drawn(1).scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Sharp text has more full-dark pixels, at the edges of strokes, than either enlargement.
        const auto dark = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += qGray(image.pixel(x, y)) < 60;
            return count;
        };
        QVERIFY(scaled != blocky);
        QVERIFY2(dark(scaled) > dark(enlarged), qPrintable(QStringLiteral("%1 against %2").arg(dark(scaled)).arg(dark(enlarged))));
        QCOMPARE(view.Page()->LaidOutWidth(), width);
    }

    // Printing goes through the same pages as the PDF, header and page numbers included, on the printer the
    // dialog chose (here a PDF printer).
    void printingCarriesTheHeader() {
        QTemporaryDir out;
        TReportView view;
        view.SetPrintIdentity({QStringLiteral("Consulta_11222333000181"), QStringLiteral("11.222.333/0001-81 — Empresa"),
                               QStringLiteral("Teste")});
        ShowOnScreen(view, QDir(out.path()).filePath(QStringLiteral("impressa.html")), NumberedPage(120));
        if (QTest::currentTestFailed())
            return;
        const QString printed = QDir(out.path()).filePath(QStringLiteral("impressora.pdf"));
        TReportView::PrintDialogFunction previous = std::exchange(TReportView::PrintDialog(),
            [&](QPrinter& printer, QWidget*) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(printed);
                return true;
            });
        const bool done = view.Print();
        TReportView::PrintDialog() = previous;
        QVERIFY(done);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
        const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(QStringLiteral("11.222.333/0001-81 — Empresa")));
            QVERIFY(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size())));
        }
    }
};

QTEST_MAIN(TestHtmlView)
#include "tst_htmlview.moc"
