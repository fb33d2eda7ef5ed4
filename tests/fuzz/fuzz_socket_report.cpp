// Arbitrary bytes as the bureau's text answer, decoded as the socket channel decodes them, through the
// text report: the answer is refused with ScpcError or gives a whole page that holds no control byte and
// ends the way every page ends, and the registration values stay within their columns.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "report/ReportPageFile.h"
#include "scpc/socket/SocketLineReader.h"
#include "scpc/socket/SocketReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace scpc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const ScopedProgramDirectory programDir(folder.path());

    const QString answer = DecodeSocketText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    SocketReportInput input;
    input.Mode = QStringLiteral("Resultado");
    input.ConsultationCode = QStringLiteral("205");
    input.DocumentDigits = QStringLiteral("52998224725");
    input.Complement.ScoreOption = 1;
    QFile::remove(ReportFilePath());
    ConsultationRecord record;
    RenderedReport report;
    try {
        report = GerarPaginaSocket(answer, input, record);
    } catch (const ScpcError&) {
        if (!answer.isEmpty())
            std::abort(); // only an empty answer is refused
        return 0;
    }
    if (report.PagePath != ReportFilePath())
        std::abort();

    QFile page(ReportFilePath());
    if (!page.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = page.readAll();
    if (!bytes.endsWith("</HTML>\r\n"))
        std::abort();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || (b >= 0x7F && b <= 0x9F))
            std::abort();
    }

    const struct {
        const QString& value;
        qsizetype width;
    } columns[] = {{record.str_cad_nome, 50},  {record.str_cad_mae, 50},    {record.str_cad_fantasia, 50},
                   {record.str_cad_endereco, 50}, {record.str_cad_bairro, 25}, {record.str_cad_cidade, 25},
                   {record.str_cad_conjuge, 50}};
    for (const auto& column : columns) {
        if (column.value.size() > column.width)
            std::abort();
    }
    return 0;
}
