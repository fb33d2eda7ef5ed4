#include "scpc/xml/AnswerIndex.h"

#include "report/CodeTables.h"
#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/ScpcError.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace scpc {

namespace {

const QString LevelMark = QStringLiteral("(Nvl ");
const QString NameMark = QStringLiteral(")=>");
const QString ValueMark = QStringLiteral("-Inf-");

bool IsValueEntry(const QString& entry) {
    return entry.contains(ValueMark);
}

int EntryLevel(const QString& entry) {
    const qsizetype start = entry.indexOf(LevelMark);
    if (start < 0)
        return 0;
    const qsizetype from = start + LevelMark.size();
    const qsizetype end = entry.indexOf(NameMark, from);
    return QStringView(entry).mid(from, end < 0 ? -1 : end - from).toInt();
}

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

void Visit(const QDomElement& element, int level, const QString& inheritedLabel, AnswerIndex& index) {
    const QDomNodeList children = element.childNodes();
    const bool isValue = children.size() == 1 && children.at(0).isText();
    const QString name = element.tagName();
    const QString levelText = QString::number(level);
    if (isValue) {
        index.append(inheritedLabel + ValueMark + LevelMark + levelText + NameMark + name + u'=' +
                     children.at(0).nodeValue());
        return;
    }
    index.append(LevelMark + levelText + NameMark + name);
    const QString ownLabel = QStringLiteral("(Grp ") + name + u')';
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        Visit(child, level + 1, ownLabel, index);
}

QString DeclaredEncoding(const QByteArray& bytes) {
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([^"']*)["'])"));
    const auto match = declaration.match(QString::fromLatin1(bytes.left(256)));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

} // namespace

QDomDocument ParseAnswer(const QByteArray& bytes) {
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(bytes, &message, &line, &column))
        return document;

    const bool hasBom =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!hasBom && DeclaredEncoding(bytes).isEmpty() && !IsUtf8(bytes)) {
        throw ScpcError(QStringLiteral("A resposta XML não declara sua codificação e não é UTF-8 válido "
                                       "(linha %1, coluna %2): %3")
                            .arg(line)
                            .arg(column)
                            .arg(message));
    }
    throw ScpcError(
        QStringLiteral("Erro ao ler a resposta XML (linha %1, coluna %2): %3").arg(line).arg(column).arg(message));
}

AnswerIndex BuildAnswerIndex(const QDomElement& documentElement) {
    AnswerIndex index;
    if (!documentElement.isNull())
        Visit(documentElement, 0, QString(), index);
    return index;
}

QString AnswerValue(const AnswerIndex& index, const QString& name, const QString& group, int occurrence) {
    const QString wanted = u'>' + name + u'=';
    // Views into the index's own entries: a search allocates nothing while it scans.
    QStringView current;
    QStringView last;
    int count = 1;
    for (const QString& entry : index) {
        if (!IsValueEntry(entry)) {
            const qsizetype at = entry.indexOf(NameMark);
            current = at < 0 ? QStringView() : QStringView(entry).mid(at + NameMark.size());
            if (current != last)
                last = current;
            else if (current == group)
                ++count; // the same group again right after itself: its next repetition
        }
        if (count == occurrence && (group.isEmpty() || current == group) && entry.contains(wanted))
            return entry.mid(entry.indexOf(name + u'=') + name.size() + 1);
    }
    return NotFound;
}

void RenderGroupFields(ReportPage& page, const AnswerIndex& index, const QString& group,
                       const QString& consultationCode) {
    const QString groupMark = u'>' + group;
    qsizetype start = -1;
    for (qsizetype i = 0; i < index.size(); ++i) {
        const QString& entry = index.at(i);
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
    const int baseLevel = EntryLevel(index.at(start));
    QString firstGroupEntry;
    for (qsizetype i = start; i < index.size(); ++i) {
        const QString& entry = index.at(i);
        const int level = EntryLevel(entry);
        const bool isValue = IsValueEntry(entry);
        if (!isValue) {
            if (firstGroupEntry.isEmpty())
                firstGroupEntry = entry;
            else if (entry == firstGroupEntry)
                page.WriteLine(QStringLiteral("<br>"));
        }
        if (level <= baseLevel) {
            if (!entry.contains(groupMark))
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
    const QString groupMark = u'>' + group;
    const QString directMark = QStringLiteral("Grp ") + group;
    const QString lineEnd = lineMode ? QStringLiteral("<br>") : QString();

    qsizetype start = index.size();
    int baseLevel = 0;
    for (qsizetype i = 0; i < index.size(); ++i) {
        if (index.at(i).contains(groupMark)) {
            start = i + 1;
            baseLevel = EntryLevel(index.at(i));
            break;
        }
    }

    QString separator;
    qsizetype rowStart = -1;
    for (qsizetype i = start; i < index.size(); ++i) {
        const QString& entry = index.at(i);
        if (EntryLevel(entry) <= baseLevel) {
            if (entry.contains(groupMark))
                continue; // the group's next repetition
            break;
        }
        for (qsizetype k = 0; k < names.size(); ++k) {
            const QString& name = names.at(k);
            const QString mark = u'>' + name + u'=';
            if (!entry.contains(mark) || (directOnly && !entry.contains(directMark)))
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
