#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scpc {

// The longest answer line the socket channel takes, in characters (one byte each on the wire).
inline constexpr qsizetype kMaxSocketLineLength = 50000;

// The text as the wire takes it, 7-bit ASCII and one character for one, so every field keeps its
// position: a letter with marks becomes its plain letter ("ç" "c", "º" "o"), "?" stands for anything
// without one and for a line break inside it (the line ends only where the channel ends it).
QString SocketWireText(const QString& text);

// The request as it goes on the wire: the bytes of SocketWireText.
QByteArray EncodeSocketText(const QString& text);

// Answer bytes as text: 7-bit ASCII as it stands, every byte above 127 as U+FFFD.
QString DecodeSocketText(QByteArrayView bytes);

// Cuts the bureau's byte stream into lines. A line ends at a carriage return, which is dropped; a line
// feed is an ordinary character, so the one that follows a carriage return opens the next line. Bytes
// arrive in pieces of any size.
class CrLineReader {
public:
    explicit CrLineReader(qsizetype maxLength = kMaxSocketLineLength) : m_maxLength(maxLength) {}

    void Append(QByteArrayView bytes) { m_buffer.append(bytes); }

    // The next complete line, or nothing while its carriage return has not arrived. Raises ScpcError
    // as soon as the line under way is longer than the limit, without waiting for its end.
    std::optional<QString> TakeLine();

    // Bytes received that belong to no complete line yet.
    qsizetype Pending() const { return m_buffer.size(); }
    void Clear();

private:
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer already known to hold no carriage return
    qsizetype m_maxLength;
};

QString SocketLineTooLongMessage(qsizetype maxLength);

} // namespace scpc
