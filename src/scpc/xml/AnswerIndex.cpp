#include "scpc/xml/AnswerIndex.h"

#include "report/CodeTables.h"
#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>

namespace scpc {

namespace {

// The parser's text goes inside a sentence of ours.
QString WithoutFullStop(QString text) {
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

namespace {

const QString LevelMark = QStringLiteral("(Nvl ");
const QString NameMark = QStringLiteral(")=>");
const QString ValueMark = QStringLiteral("-Inf-");

// Everything after ")=>": a group's name, or a value's "NAME=value".
QString AfterName(const QString& entry) {
    const qsizetype at = entry.indexOf(NameMark);
    return at < 0 ? QString() : entry.mid(at + NameMark.size());
}

QString ParentName(const QString& entry) {
    static const QString groupMark = QStringLiteral("(Grp ");
    if (!entry.startsWith(groupMark))
        return QString();
    const qsizetype end = entry.indexOf(u')', groupMark.size());
    return entry.mid(groupMark.size(), end < 0 ? -1 : end - groupMark.size());
}

bool IsScoreCode(const QString& code) {
    return code == u"353" || code == u"354" || code == u"395";
}

const QString BankruptcyGroup = QStringLiteral("RELACAO-FALENCIA-RECUPERACAO-JUDICIAL");

// One open element while the answer is read. Its entry's place is taken when it opens (an element's
// entry precedes its children's) and filled when it closes, once its children are known.
struct OpenElement {
    QString name;
    qsizetype slot = 0;
    int childNodes = 0;
    bool lastChildIsText = false; // text merges with adjacent text, as one node
    bool onlyChildIsText = false;
    QString text;
    QString childLabel; // "(Grp NAME)", made once for all its value children
};

// Reads the answer without recursion: the depth of the answer costs heap, never stack.
AnswerIndex BuildFrom(QXmlStreamReader& reader) {
    reader.setNamespaceProcessing(false);
    AnswerIndex index;
    QList<OpenElement> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (!open.isEmpty()) {
                OpenElement& parent = open.last();
                ++parent.childNodes;
                parent.lastChildIsText = false;
                parent.onlyChildIsText = false;
            }
            OpenElement element;
            element.name = reader.qualifiedName().toString();
            element.slot = index.Reserve();
            open.append(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters: {
            if (open.isEmpty())
                break;
            OpenElement& element = open.last();
            if (element.lastChildIsText && !reader.isCDATA()) {
                element.text += reader.text();
            } else {
                ++element.childNodes;
                element.onlyChildIsText = element.childNodes == 1;
                element.lastChildIsText = !reader.isCDATA();
                if (element.childNodes == 1)
                    element.text = reader.text().toString();
            }
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            if (!open.isEmpty()) {
                OpenElement& element = open.last();
                ++element.childNodes;
                element.lastChildIsText = false;
                element.onlyChildIsText = false;
            }
            break;
        case QXmlStreamReader::EndElement: {
            const OpenElement element = open.takeLast();
            const int level = int(open.size());
            QString text;
            if (element.childNodes == 1 && element.onlyChildIsText) {
                if (!open.isEmpty()) {
                    OpenElement& parent = open.last();
                    if (parent.childLabel.isEmpty())
                        parent.childLabel = QStringLiteral("(Grp ") + parent.name + u')';
                    text.reserve(parent.childLabel.size() + element.name.size() + element.text.size() + 20);
                    text += parent.childLabel;
                }
                text += ValueMark;
                text += LevelMark;
                text += QString::number(level);
                text += NameMark;
                text += element.name;
                text += u'=';
                const qsizetype valueFrom = text.size();
                text += element.text;
                index.Set(element.slot, text, level, element.name, true, valueFrom);
            } else {
                text = LevelMark + QString::number(level) + NameMark + element.name;
                index.Set(element.slot, text, level, element.name, false, 0);
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError()) {
        throw ScpcError(QStringLiteral("Erro ao ler a resposta XML (linha %1, coluna %2): %3. A resposta do SCPC "
                                       "veio incompleta ou fora do formato: tente novamente; se continuar, avise o "
                                       "suporte.")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(WithoutFullStop(reader.errorString())));
    }
    return index;
}

QString DeclaredEncoding(const QByteArray& bytes) {
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([^"']*)["'])"));
    const auto match = declaration.match(QString::fromLatin1(bytes.left(256)));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

void AnswerIndex::Append(const QString& text, int level, const QString& name, bool isValue, qsizetype valueFrom) {
    Set(Reserve(), text, level, name, isValue, valueFrom);
}

qsizetype AnswerIndex::Reserve() {
    m_texts.append(QString());
    m_meta.append(Entry());
    return m_texts.size() - 1;
}

void AnswerIndex::Set(qsizetype at, const QString& text, int level, const QString& name, bool isValue,
                      qsizetype valueFrom) {
    Entry& entry = m_meta[at];
    entry.Level = level;
    // The rules tell a value entry by the "-Inf-" in its text, and an element name may hold that too: such
    // a group entry counts as a value entry, but it has no value for a name to find.
    entry.IsValue = isValue || text.contains(ValueMark);
    entry.IsValueElement = isValue;
    entry.NameId = Intern(name);
    entry.ValueFrom = valueFrom;
    entry.ValueHasMark = isValue && QStringView(text).mid(valueFrom).contains(u'>');
    m_anyValueHasMark = m_anyValueHasMark || entry.ValueHasMark;
    m_texts[at] = text;
}

int AnswerIndex::Intern(const QString& name) {
    const auto found = m_names.constFind(name);
    if (found != m_names.constEnd())
        return found.value();
    const int id = int(m_names.size());
    m_names.insert(name, id);
    m_nameTable.append(name);
    return id;
}

QString DecodeAnswer(const QByteArray& bytes) {
    QByteArray data = bytes;
    QString encoding;
    bool declared = true;
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
        encoding = QStringLiteral("UTF-8");
    } else if (data.startsWith("\xFF\xFE")) {
        data.remove(0, 2);
        encoding = QStringLiteral("UTF-16LE");
    } else if (data.startsWith("\xFE\xFF")) {
        data.remove(0, 2);
        encoding = QStringLiteral("UTF-16BE");
    } else {
        encoding = DeclaredEncoding(data);
        if (encoding.isEmpty()) {
            encoding = QStringLiteral("UTF-8");
            declared = false;
        }
    }
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid())
        throw ScpcError(QStringLiteral("A resposta XML declara uma codificação desconhecida: \"%1\". Tente "
                                       "novamente; se continuar, avise o suporte.")
                            .arg(encoding));
    QString text = decoder.decode(data);
    if (decoder.hasError() && !declared)
        throw ScpcError(QStringLiteral("A resposta XML não declara sua codificação e não é UTF-8 válido. Tente "
                                       "novamente; se continuar, avise o suporte."));
    if (decoder.hasError())
        throw ScpcError(QStringLiteral("A resposta XML não está na codificação que declara (%1). Tente novamente; se "
                                       "continuar, avise o suporte.")
                            .arg(encoding));
    return text;
}

AnswerIndex BuildAnswerIndex(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    return BuildFrom(reader);
}

AnswerIndex BuildAnswerIndex(const QString& text) {
    QXmlStreamReader reader(text);
    return BuildFrom(reader);
}

namespace {

// The search exactly as the rules word it, over the entries' texts. Taken only for a name that could
// match other than by the element's own name (one holding '>' or '=', or empty).
QString LiteralAnswerValue(const AnswerIndex& index, const QString& name, const QString& group, int occurrence) {
    const QString wanted = u'>' + name + u'=';
    QStringView current;
    QStringView last;
    int count = 1;
    const QStringList& entries = index.Entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries.at(i);
        if (!index.Meta().at(i).IsValue) {
            const qsizetype at = entry.indexOf(NameMark);
            current = at < 0 ? QStringView() : QStringView(entry).mid(at + NameMark.size());
            if (current != last)
                last = current;
            else if (current == group)
                ++count;
        }
        if (count == occurrence && (group.isEmpty() || current == group) && entry.contains(wanted))
            return entry.mid(entry.indexOf(name + u'=') + name.size() + 1);
    }
    return NotFound;
}

} // namespace

QString AnswerValue(const AnswerIndex& index, const QString& name, const QString& group, int occurrence) {
    if (name.isEmpty() || name.contains(u'>') || name.contains(u'='))
        return LiteralAnswerValue(index, name, group, occurrence);

    // Element names hold neither '>' nor '=', so ">NAME=" is found in an entry either as its own element's
    // name (the value follows) or inside a value that holds a '>'. Everything else is compared by number.
    constexpr int NoGroup = -2;
    const int nameId = index.NameId(name);
    const int groupId = group.isEmpty() ? NoGroup : index.NameId(group);
    if (groupId == -1 || (nameId < 0 && !index.AnyValueHasMark()))
        return NotFound;
    const QStringList& texts = index.Entries();
    const QList<AnswerIndex::Entry>& meta = index.Meta();
    int current = -1;
    int last = -1;
    int count = 1;
    for (qsizetype i = 0; i < meta.size(); ++i) {
        const AnswerIndex::Entry& entry = meta.at(i);
        if (!entry.IsValue) {
            current = entry.NameId;
            if (current != last)
                last = current;
            else if (current == groupId && ++count > occurrence)
                return NotFound; // the count only grows: the occurrence asked for is behind us
            continue;
        }
        if (count != occurrence || (groupId != NoGroup && current != groupId))
            continue;
        if (entry.IsValueElement && entry.NameId == nameId)
            return texts.at(i).mid(entry.ValueFrom);
        if (entry.ValueHasMark && texts.at(i).contains(u'>' + name + u'=')) {
            const QString& text = texts.at(i);
            return text.mid(text.indexOf(name + u'=') + name.size() + 1);
        }
    }
    return NotFound;
}

namespace {

// Which entries hold ">" + group. The only '>' of an entry outside its value is the one just before its
// element's name, so an entry holds it when its name starts with the group's name, or when its value
// holds a '>' and the text says so. Names are compared once each, not once per entry.
class GroupMark {
public:
    GroupMark(const AnswerIndex& index, const QString& group) : m_index(index), m_mark(u'>' + group) {
        m_literal = group.isEmpty() || group.contains(u'>') || group.contains(u'=');
        if (m_literal)
            return;
        for (const QString& name : index.Names())
            m_startsWith.append(name.startsWith(group));
    }
    const QString& Mark() const { return m_mark; }
    bool In(qsizetype i) const {
        const QString& text = m_index.Entries().at(i);
        if (m_literal)
            return text.contains(m_mark);
        const AnswerIndex::Entry& entry = m_index.Meta().at(i);
        return m_startsWith.at(entry.NameId) || (entry.ValueHasMark && text.contains(m_mark));
    }

private:
    const AnswerIndex& m_index;
    QString m_mark;
    bool m_literal = false;
    QList<bool> m_startsWith;
};

} // namespace

void RenderGroupFields(ReportPage& page, const AnswerIndex& index, const QString& group,
                       const QString& consultationCode) {
    const QStringList& texts = index.Entries();
    const QList<AnswerIndex::Entry>& meta = index.Meta();
    const GroupMark marked(index, group);
    qsizetype start = -1;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!marked.In(i))
            continue; // without ">" + group anywhere, the first occurrence cannot follow a '>'
        const QString& entry = texts.at(i);
        const qsizetype at = entry.indexOf(group);
        if (at > 0 && entry.at(at - 1) == u'>') {
            start = i;
            break;
        }
    }
    if (start < 0)
        return;

    static const QStringList hidden = {"TAMANHOREGISTRO", "TIPOREGISTRO", "TIPODOCUMENTO",
                                       "TIPO DOCUMENTO",  "REGISTRO",     "HABILITA"};
    const int baseLevel = meta.at(start).Level;
    QString firstGroupEntry;
    for (qsizetype i = start; i < texts.size(); ++i) {
        const QString& entry = texts.at(i);
        const int level = meta.at(i).Level;
        const bool isValue = meta.at(i).IsValue;
        if (!isValue) {
            if (firstGroupEntry.isEmpty())
                firstGroupEntry = entry;
            else if (entry == firstGroupEntry)
                page.WriteLine(QStringLiteral("<br>"));
        }
        if (level <= baseLevel) {
            if (!marked.In(i))
                break;
            page.WriteLine(QStringLiteral("<br>"));
            continue;
        }
        if (!isValue)
            continue;

        const QString nameAndValue = AfterName(entry);
        const qsizetype equals = nameAndValue.indexOf(u'=');
        // The label comes from the element's name alone: humanising "NAME=value" as one text would
        // let a dash inside the value (a postcode, a phone) turn the value into the label.
        QString label = HumanizeName(nameAndValue.left(equals));
        if (level > baseLevel + 2)
            label = HumanizeName(ParentName(entry)) + QStringLiteral(" - ") + label;
        if (hidden.contains(label.toUpper()))
            continue;
        QString value = nameAndValue.mid(equals + 1);

        if (!IsScoreCode(consultationCode)) {
            if (label.toUpper().contains(u"SOCIOS PARTICIPANTES - "))
                label = label.mid(23);
        } else {
            const QString upper = label.toUpper();
            if (upper == u"MOEDA")
                value = DecodificarMoeda(value);
            else if (upper == u"TIPOOCORRENCIA" && group == BankruptcyGroup)
                value = DecodificarFalencia(value);
            if (label.toUpper().contains(u"PAINEL CONTROLE - "))
                label = label.mid(18);
        }
        if (label.toUpper() == u"ASSINA EMPRESA")
            value = DecodificarSimNao(value);
        page.WriteLine(QStringLiteral("<font color=navy size=2>") + ReportPage::Escape(label) + QStringLiteral(" : ") +
                       ReportPage::Escape(value) + QStringLiteral("</font><br>"));
    }
}

void RenderGroupColumns(ReportPage& page, const AnswerIndex& index, const QString& group, bool directOnly,
                        bool lineMode, const QStringList& labels, const QStringList& names,
                        const QString& consultationCode) {
    const QString directMark = QStringLiteral("Grp ") + group;
    const QString lineEnd = lineMode ? QStringLiteral("<br>") : QString();

    const QStringList& texts = index.Entries();
    const QList<AnswerIndex::Entry>& meta = index.Meta();
    const GroupMark marked(index, group);
    qsizetype start = texts.size();
    int baseLevel = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (marked.In(i)) {
            start = i + 1;
            baseLevel = meta.at(i).Level;
            break;
        }
    }

    // As with the searches: a name matches its own element by number, and inside a value only when the
    // value holds a '>'.
    QList<int> nameIds;
    QStringList marks;
    bool literal = false;
    for (const QString& name : names) {
        nameIds.append(index.NameId(name));
        marks.append(u'>' + name + u'=');
        literal = literal || name.isEmpty() || name.contains(u'>') || name.contains(u'=');
    }

    QString separator;
    qsizetype rowStart = -1;
    for (qsizetype i = start; i < texts.size(); ++i) {
        const QString& entry = texts.at(i);
        const AnswerIndex::Entry& info = meta.at(i);
        if (info.Level <= baseLevel) {
            if (marked.In(i))
                continue; // the group's next repetition
            break;
        }
        if (!info.IsValue && !literal)
            continue; // a group entry holds no "NAME=" to match
        for (qsizetype k = 0; k < names.size(); ++k) {
            const QString& name = names.at(k);
            const QString& mark = marks.at(k);
            const bool matches =
                literal ? entry.contains(mark)
                        : (info.IsValueElement && info.NameId == nameIds.at(k)) || (info.ValueHasMark && entry.contains(mark));
            if (!matches || (directOnly && !entry.contains(directMark)))
                continue;
            if (rowStart < 0) {
                rowStart = k;
            } else if (rowStart >= k) {
                page.WriteLine(QStringLiteral("<br>"));
                separator.clear();
                rowStart = k;
            } else if (!lineMode) {
                separator = QStringLiteral(" - ");
            }

            QString value = entry.mid(entry.indexOf(mark) + mark.size());
            const QString label = labels.value(k);
            const QString upperLabel = label.toUpper();
            if (upperLabel.contains(u"VALOR") || upperLabel.contains(u"R$") || upperLabel.contains(u"VL."))
                value = MoneyText(value);
            else if (upperLabel.contains(u"CNPJ") && !upperLabel.contains(u"CPF"))
                value = FormatarCNPJ(value);
            else if (upperLabel.contains(u"CPF") && !upperLabel.contains(u"CNPJ"))
                value = FormatarCPF(value);

            const QString upperName = name.toUpper();
            if (IsScoreCode(consultationCode)) {
                if (upperName == u"MOEDA")
                    value = DecodificarMoeda(value);
                else if (upperName == u"TIPOOCORRENCIA" && group == BankruptcyGroup)
                    value = DecodificarFalencia(value);
            } else if (consultationCode == u"222" && upperName == u"SEXO") {
                value = DecodificarSexo(value);
            }
            if (label == u"Assina pela Empresa")
                value = DecodificarSimNao(value);

            page.WriteLine(QStringLiteral("<font color=navy size=2>") + separator +
                           (label.isEmpty() ? QString() : label + QStringLiteral(": ")) + ReportPage::Escape(value) +
                           QStringLiteral("</font>") + lineEnd);
        }
    }
    if (!lineMode)
        page.WriteLine(QStringLiteral("<br>"));
}

QString HumanizeName(const QString& text) {
    QString result = text.mid(text.indexOf(u'-') + 1); // indexOf gives -1 without a dash: nothing dropped
    if (result.isEmpty())
        return result;
    result = result.left(1) + result.mid(1).toLower();
    // One pass: a dash becomes a blank and the character after it (unless another dash) is upper-cased.
    // Replacing dash by dash in place made long names cost the square of their length.
    QString label;
    label.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i) != u'-') {
            label += result.at(i);
            continue;
        }
        label += u' ';
        if (i + 1 < result.size() && result.at(i + 1) != u'-')
            label += result.at(++i).toUpper();
    }
    return label;
}

QString CpfRegionName(const QString& digit) {
    static const char* const regions[] = {"RS",
                                          "DF, GO, MS, MT, TO",
                                          "AC, AM, AP, PA, RO, RR",
                                          "CE, MA, PI",
                                          "AL, PB, PE, RN",
                                          "BA, SE",
                                          "MG",
                                          "ES, RJ",
                                          "SP",
                                          "PR, SC"};
    if (digit.size() == 1 && digit.at(0) >= u'0' && digit.at(0) <= u'9')
        return QLatin1String(regions[digit.at(0).unicode() - '0']);
    return NotFound;
}

QString MoneyText(const QString& text) {
    if (text == NotFound)
        return QStringLiteral("0,00");
    QString number = text;
    const qsizetype third = number.size() - 3;
    if (third >= 0 && number.at(third) == u'.') {
        // A decimal point with optional thousands commas: the commas go, the point becomes the comma.
        QString tail = number.mid(third + 1);
        number = number.left(third).remove(u',') + u',' + tail.remove(u',');
    } else if (third >= 0 && number.at(third) == u',') {
        number.remove(u'.');
    }
    // Tested after the separators are settled, so that "1,234,567.89" counts as the number it is.
    if (!EhNumero(number))
        return text;
    return FormatFloatGrouped(StrToFloat(number), 2);
}

} // namespace scpc
