// Arbitrary bytes as the bureau's answer, the whole way to the report page: decoded, indexed, rendered
// for a person, a score and a company code. Refusals come as ScpcError; a page that is written holds no
// control byte.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/XmlReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace scpc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const ScopedProgramDirectory programDir(folder.path());

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    XmlReportInput input;
    input.Mode = QStringLiteral("Resultado");
    try {
        input.AnswerText = DecodeAnswer(bytes);
    } catch (const ScpcError&) {
        return 0;
    }
    for (const char* code : {"222", "395", "354", "621", "623", "624"}) {
        input.ConsultationCode = QLatin1String(code);
        QFile::remove(ReportFilePath());
        ConsultationRecord record;
        try {
            RenderXmlReport(input, record);
        } catch (const ScpcError&) {
            continue;
        }
        QFile page(ReportFilePath());
        if (!page.open(QIODevice::ReadOnly))
            std::abort();
        for (const char c : page.readAll()) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || (b >= 0x7F && b <= 0x9F))
                std::abort();
        }
    }
    return 0;
}
