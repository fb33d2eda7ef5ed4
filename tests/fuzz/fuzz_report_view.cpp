// Arbitrary bytes as a report page in the report area: parsed, laid out at three widths, read, selected,
// searched, painted, paged and written as a PDF (ReportPageFuzz.h says what must hold).
#include "ReportPageFuzz.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_report_view";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static QTemporaryDir folder;
    (void)offscreen;
    scpc::fuzz::ExerciseReportPage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), folder.path());
    return 0;
}
