// Arbitrary text through the page writer: whatever comes in, the page's bytes hold no control byte and
// nothing the code page would garble, and an outside value never opens markup of its own.
#include "report/ReportPageFile.h"

#include <cstdint>
#include <cstdlib>

using namespace scpc;

namespace {

class LinePage : public ReportPage {
public:
    void WriteLine(const QString& line) override { lines << line; }
    QStringList lines;
};

void CheckBytes(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || (b >= 0x7F && b <= 0x9F))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes read two ways, so that every UTF-16 unit (lone surrogates too) reaches the writer.
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    for (const QString& text : {utf8, utf16}) {
        CheckBytes(ReportPageFile::EncodeLine(text));
        for (const PageStyle& style : {XmlPageStyle, SocketPageStyle}) {
            LinePage page;
            WriteErrorBlock(page, text, style);
            const QString prefix = QStringLiteral("   <B><font color=navy size=%1>").arg(style.MessageFontSize);
            const QString& line = page.lines.value(6);
            if (!line.startsWith(prefix) || !line.endsWith(QStringLiteral("</font></B>")))
                std::abort();
            const QString value = line.mid(prefix.size(), line.size() - prefix.size() - 11);
            if (value.contains(u'<') || value.contains(u'>') || value.contains(u'"'))
                std::abort();
            for (const QString& written : page.lines)
                CheckBytes(ReportPageFile::EncodeLine(written));
        }
    }
    return 0;
}
