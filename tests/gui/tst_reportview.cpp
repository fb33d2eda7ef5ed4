// A report page written by the module and shown in the main window's browser.
#include "controller/Platform.h"
#include "report/ReportDisplay.h"
#include "report/ReportPageFile.h"
#include "TestDb.h"
#include "views/View.uSerasa.h"

#include <QTest>
#include <QTextBrowser>

using namespace scpc;
using namespace scpc::test;

class TestReportView : public QObject {
    Q_OBJECT
    // No pause after a page while the test object lives.
    ScopedReportPause m_noPause{0};

private slots:
    void pagesAreShownByPathWithTheirAccents() {
        TestDb db;
        SetProgramDirectoryForTesting(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        const auto* browser = form.findChild<QTextBrowser*>(QStringLiteral("WebBrowser1"));
        QVERIFY(browser);

        const ReportContext context{QDateTime::currentDateTime(), 1};
        for (const QString& message : {QStringLiteral("Situação do CPF – irregular <b>não</b>"),
                                       QStringLiteral("Segunda página: ação concluída")}) {
            auto page = WriteReportHead(QStringLiteral("<resposta/>"), context);
            WriteErrorBlock(*page, message, XmlPageStyle);
            page->Close();
            ShowReportPage(page->Path());

            QCOMPARE(browser->source(), QUrl::fromLocalFile(ReportFilePath()));
            // The same file shown again must show the new page, escaped text and all.
            QVERIFY2(browser->toPlainText().contains(message),
                     qPrintable(browser->toPlainText()));
        }
        SetProgramDirectoryForTesting(QString());
    }
};

QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
