// The report area's fuzz corpus replayed on every run: each page there (the gallery's pages, edge cases and
// every input a fuzzing run found wrong) is taken the whole way the fuzz target takes it.
#include "ReportPageFuzz.h"
#include "harness/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReportPageFuzz : public QObject {
    Q_OBJECT

private slots:
    void corpusPagesHoldTheRules_data() {
        QTest::addColumn<QString>("file");
        const QDir seeds(scpc::harness::SourceDir() + QStringLiteral("/tests/fuzz/seeds-report-view"));
        const QStringList names = seeds.entryList(QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << seeds.filePath(name);
    }
    void corpusPagesHoldTheRules() {
        QFETCH(QString, file);
        QFile page(file);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QTemporaryDir folder;
        // A broken rule aborts, as it does under the fuzzer: the test fails with the rule's name.
        const scpc::fuzz::ReportPageOutcome outcome = scpc::fuzz::ExerciseReportPage(page.readAll(), folder.path());
        // Every page of the corpus has text and prints.
        QVERIFY(outcome.Characters > 0);
        QVERIFY(outcome.PdfBytes > 0);
    }
};

QTEST_MAIN(TestReportPageFuzz)
#include "tst_reportpagefuzz.moc"
