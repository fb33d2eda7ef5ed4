/*
 * Reads fault switches, writes the request log and turns requests and answer files into values,
 * text and fixed-width blocks. For XML, XmlRequestValues yields the values FillTemplate puts into
 * an answer. For the socket, the filled text goes through ReadSocketAnswer, and SocketBlock lays
 * out each of its blocks. FaultSwitches and RequestLog keep only their settings and open their
 * files anew on each call.
 */
#include "SandboxSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

void AddSwitch(QMap<QString, QString>& switches, const QString& line) {
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(u'#'))
        return;
    // Only the first "=" splits, so "tcp-error=A=B" has the value "A=B". A bare name gets an empty
    // value, which is why callers test for presence with contains().
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        switches.insert(text, QString());
    else
        switches.insert(text.left(equals).trimmed(), text.mid(equals + 1).trimmed());
}

} // namespace

FaultSwitches::FaultSwitches(QStringList fixed, QString controlFile)
    : m_fixed(std::move(fixed)), m_controlFile(std::move(controlFile)) {}

QMap<QString, QString> FaultSwitches::Current() const {
    QMap<QString, QString> switches;
    for (const QString& line : m_fixed)
        AddSwitch(switches, line);
    // Read after the fixed switches, so its lines replace theirs of the same name, but it cannot
    // take a fixed switch away. A file that cannot be opened adds nothing.
    if (!m_controlFile.isEmpty()) {
        QFile file(m_controlFile);
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
                AddSwitch(switches, line);
    }
    return switches;
}

RequestLog::RequestLog(QString path) : m_path(std::move(path)) {}

void RequestLog::Append(QJsonObject entry) const {
    // An empty path turns logging off.
    if (m_path.isEmpty())
        return;
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

QString FillTemplate(const QString& text, const QMap<QString, QString>& values,
                     const std::function<QString(const QString&)>& escaped) {
    // Group 1 is the name, group 2 the optional fallback, which cannot contain "}". Anything that
    // does not match stays in the text as written.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([A-Za-z0-9#-]+)(?:\\|([^}]*))?\\}\\}"));
    QString filled;
    qsizetype last = 0;
    // The matches run over the original text, so a value that itself contains "{{NAME}}" is not
    // filled again.
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        filled += text.mid(last, match.capturedStart() - last);
        // A value of blanks is no value for the fallback (the socket line pads every field with blanks);
        // a value is otherwise given as it came.
        const QString value = values.value(match.captured(1));
        filled += value.trimmed().isEmpty() && match.capturedLength(2) > 0 ? match.captured(2) : escaped(value);
        last = match.capturedEnd();
    }
    filled += text.mid(last);
    return filled;
}

QMap<QString, QString> XmlRequestValues(const QByteArray& body) {
    QMap<QString, QString> values;
    QXmlStreamReader reader(body);
    QString text;
    // Set by each start tag and cleared by each end tag, so it is true at an end tag only when no
    // child element came between. In "<A><B>1</B></A>", B is kept with "1" and A is not.
    bool leaf = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            text.clear();
            leaf = true;
            break;
        case QXmlStreamReader::Characters:
            // Added up, since the reader may deliver one element's text in several parts.
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (leaf && !values.contains(reader.name().toString()))
                values.insert(reader.name().toString(), text);
            leaf = false;
            break;
        default:
            break;
        }
    }
    // An XML name cannot begin with "#", so this key never clashes with an element. Values read
    // before the error stay in the map.
    if (reader.hasError())
        values.insert(QStringLiteral("#erro"), reader.errorString());
    return values;
}

QString PlainLetters(const QString& text) {
    QString plain;
    // Form D splits "Ç" into "C" and a combining cedilla, and the mark is dropped. Letters that do
    // not decompose pass unchanged.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    return plain;
}

SocketAnswerFile ReadSocketAnswer(const QString& text) {
    SocketAnswerFile answer;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'#'))
            continue;
        // Ten characters of keyword and blank plus the code make 11; with any other length the
        // line is ordinary text. Blocks starts with one empty list, so text before the first "---"
        // already has a block to go to.
        if (line.size() == 11 && line.startsWith(QStringLiteral("RESULTADO ")))
            answer.Result = line.at(10);
        else if (line == QStringLiteral("---"))
            answer.Blocks.append(QStringList());
        else
            answer.Blocks.last().append(line);
    }
    return answer;
}

QString SocketBlock(const QString& request, QChar status, QChar result, int number, const QStringList& lines) {
    constexpr int kLineWidth = 79;
    constexpr int kLinesPerBlock = 12;
    // The header is 31 + 8 + 1 + 1 + 5 + 2 = 48 characters and the text 12 * 79 = 948, together
    // 996. Block number 1 is written "00001". Missing lines become blanks, while longer lines and
    // lines past the twelfth are cut, so the size never varies.
    QString block = request.left(31).leftJustified(31, u' ');
    block += QString(8, u' ');
    block += status;
    block += result;
    block += QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
    block += QStringLiteral("01");
    for (int i = 0; i < kLinesPerBlock; ++i)
        block += lines.value(i).left(kLineWidth).leftJustified(kLineWidth, u' ');
    return block;
}
