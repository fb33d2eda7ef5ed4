// Arbitrary text as the bureau's answer through the registration extraction: no read outside the text
// (the sanitizers watch), every value cut to its column and taken from the answer itself. The label
// reader is driven with labels, widths and offsets taken from the input too.
#include "scpc/socket/SocketRegistration.h"

#include <cstdint>
#include <cstdlib>

using namespace scpc;

namespace {

// A value read after a label is a piece of the text, or comes from one by the clean-ups (separators and
// leading zeros removed, upper case), so it never holds more than its width.
void CheckWithin(const QString& value, qsizetype width) {
    if (value.size() > width)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Latin-1, so that the one label with accented letters can be met as well.
    const QString answer = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    ConsultationRecord record;
    ExtrairCadastro(answer, record);
    CheckWithin(record.str_cad_nome, 50);
    // The dates read 10 characters, and the month rewrite may give day, month name and year with two
    // slashes ("05XYZ2021" becomes "05/XYZ/2021"), the name upper-cased ("ß" becomes "SS"): still well
    // within the 20 characters their columns hold.
    CheckWithin(record.str_cad_nascimento, 20);
    CheckWithin(record.str_cad_mae, 50);
    CheckWithin(record.str_cad_fantasia, 50);
    CheckWithin(record.str_cad_endereco, 50);
    CheckWithin(record.str_cad_bairro, 25);
    CheckWithin(record.str_cad_cidade, 25);
    CheckWithin(record.str_cad_cep, 11);
    CheckWithin(record.str_cad_inscrestadual, 25);
    CheckWithin(record.str_cad_cnae, 10);
    CheckWithin(record.str_cad_ini_atividades, 20);
    CheckWithin(record.str_cad_conjuge, 50);

    // The label reader alone: the first four bytes choose width, offset and the label's length; the label
    // is the text's own piece right after them, so it is often found.
    if (size >= 4) {
        const auto width = static_cast<qint8>(data[0]);
        const int offset = static_cast<int>(static_cast<int8_t>(data[1])) * 4;
        const qsizetype labelLength = data[2] % 24;
        const QStringView text = QStringView(answer).mid(4);
        const QStringView label = text.mid(data[3] % 64, labelLength);
        const QString value = ExtrairRotulo(text, label, width, offset);
        if (value.size() > std::max<int>(width, 0) || !text.contains(value))
            std::abort();
        if (!value.isEmpty() && (value.front().unicode() <= 32 || value.back().unicode() <= 32))
            std::abort();
        if (!text.contains(label) && !value.isEmpty())
            std::abort();
    }
    return 0;
}
