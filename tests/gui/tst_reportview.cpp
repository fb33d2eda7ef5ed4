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
private slots:
    void initTestCase() { SetReportPauseMsForTesting(0); }

    void pagesAreShownByPathWithTheirAccents() {
        TestDb db;
        SetProgramDirectoryForTesting(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});

        const ReportContext context{QDateTime::currentDateTime(), 1};
        for (const QString& message : {QStringLiteral("Situação do CPF – irregular <b>não</b>"),
                                       QStringLiteral("Segunda página: ação concluída")}) {
            auto page = WriteReportHead(QStringLiteral("<resposta/>"), context);
            WriteErrorBlock(*page, message);
            page->Close();
            ShowReportPage(page->Path());

            QCOMPARE(form.ui.WebBrowser1->source(), QUrl::fromLocalFile(ReportFilePath()));
            // The same file shown again must show the new page, escaped text and all.
            QVERIFY2(form.ui.WebBrowser1->toPlainText().contains(message),
                     qPrintable(form.ui.WebBrowser1->toPlainText()));
        }
        SetProgramDirectoryForTesting(QString());
    }
};

QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
