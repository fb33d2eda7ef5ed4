#include "scpc/socket/SocketLineReader.h"

#include "controller/ScpcError.h"

#include <algorithm>

namespace scpc {

namespace {

bool WireCharacter(char16_t c) {
    return c < 128 && c != u'\r' && c != u'\n';
}

// The plain ASCII character a character stands for once its compatibility form loses its marks, or "?".
QChar PlainCharacter(QChar c) {
    if (c.isSurrogate())
        return u'?';
    QChar plain;
    for (const QChar part : QString(c).normalized(QString::NormalizationForm_KD)) {
        if (part.isMark())
            continue;
        // "½" or "ﬁ" would need two characters and shift every field after them.
        if (!plain.isNull() || !WireCharacter(part.unicode()) || !part.isPrint())
            return u'?';
        plain = part;
    }
    return plain.isNull() ? QChar(u'?') : plain;
}

} // namespace

QString SocketWireText(const QString& text) {
    QString wire = text;
    for (QChar& c : wire)
        if (!WireCharacter(c.unicode()))
            c = c.unicode() < 128 ? QChar(u'?') : PlainCharacter(c);
    return wire;
}

QByteArray EncodeSocketText(const QString& text) {
    return SocketWireText(text).toLatin1();
}

QString DecodeSocketText(QByteArrayView bytes) {
    // Plain ASCII, by far the common answer, converts in one pass of the library's own.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 128; }))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = static_cast<unsigned char>(b) < 128 ? QChar(static_cast<char16_t>(b)) : QChar(QChar::ReplacementCharacter);
    return text;
}

QString SocketLineTooLongMessage(qsizetype maxLength) {
    return QStringLiteral("A resposta do SCPC tem uma linha maior que o limite de %1 caracteres. Tente novamente; se "
                          "continuar, avise o suporte.")
        .arg(maxLength);
}

std::optional<QString> CrLineReader::TakeLine() {
    const qsizetype end = m_buffer.indexOf('\r', m_scanned);
    if (end < 0) {
        m_scanned = m_buffer.size();
        if (m_buffer.size() > m_maxLength)
            throw ScpcError(SocketLineTooLongMessage(m_maxLength));
        return std::nullopt;
    }
    if (end > m_maxLength)
        throw ScpcError(SocketLineTooLongMessage(m_maxLength));
    QString line = DecodeSocketText(QByteArrayView(m_buffer).first(end));
    m_buffer.remove(0, end + 1);
    m_scanned = 0;
    return line;
}

void CrLineReader::Clear() {
    m_buffer.clear();
    m_scanned = 0;
}

} // namespace scpc
