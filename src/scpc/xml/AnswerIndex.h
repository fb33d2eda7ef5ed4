#pragma once

#include "report/ReportPage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace scpc {

// The bureau's XML answer flattened into one text entry per element, in document order:
//   group element: "(Nvl 1)=>CADASTRO-BASICO"
//   value element: "(Grp CADASTRO-BASICO)-Inf-(Nvl 2)=>NOME=JOSE"
// Every look-up of the report is a search over these texts, so their exact shape is part of the rules.
// Beside the texts the index keeps what each search would otherwise read out of them again (level, kind,
// element name as a number), so a report's few hundred searches do not re-scan text.
class AnswerIndex {
public:
    struct Entry {
        int Level = 0;
        int NameId = -1;            // the element's name, numbered by NameId()
        bool IsValue = false;       // a value entry by the rules: its text holds "-Inf-"
        bool IsValueElement = false; // the entry of a value element: a name can find its value
        bool ValueHasMark = false;  // the value holds a '>', so a name may match inside it
        qsizetype ValueFrom = 0;    // where the value starts in the entry's text
    };

    const QStringList& Entries() const { return m_texts; }
    const QList<Entry>& Meta() const { return m_meta; }
    qsizetype size() const { return m_texts.size(); }
    // The number of an element name present in the answer, -1 for a name no element has.
    int NameId(const QString& name) const { return m_names.value(name, -1); }
    const QStringList& Names() const { return m_nameTable; }
    bool AnyValueHasMark() const { return m_anyValueHasMark; }

    void Append(const QString& text, int level, const QString& name, bool isValue, qsizetype valueFrom);
    void Set(qsizetype at, const QString& text, int level, const QString& name, bool isValue, qsizetype valueFrom);
    qsizetype Reserve(); // a slot filled later by Set(): an element's entry precedes its children's

private:
    int Intern(const QString& name);

    QStringList m_texts;
    QList<Entry> m_meta;
    QHash<QString, int> m_names;
    QStringList m_nameTable;
    bool m_anyValueHasMark = false;
};

// What every search gives when nothing matches.
inline const QString NotFound = QStringLiteral("_");

// The answer's text: the bytes decoded by their byte-order mark, else by the encoding their declaration
// names, else as UTF-8. This is the text to keep and to render: a document object model's own rendering
// of it would lose the blank values. Raises ScpcError for an unknown encoding or bytes that do not fit it.
QString DecodeAnswer(const QByteArray& bytes);

// Builds the index straight from the answer, the bytes in the encoding they declare, the text as it
// stands. Whitespace-only text counts as text, so "<NOME> </NOME>" is a value element. Raises ScpcError
// with the parser's message and position for a malformed answer.
AnswerIndex BuildAnswerIndex(const QByteArray& bytes);
AnswerIndex BuildAnswerIndex(const QString& text);

// The value of element `name`; with a group, only right after that group's entry (no other group entry
// in between) and at the group's occurrence-th repetition. "_" when nothing matches.
QString AnswerValue(const AnswerIndex& index, const QString& name, const QString& group = QString(),
                    int occurrence = 1);

// Writes every value of a group as "label : value" lines. The consultation code decides which codes
// are decoded.
void RenderGroupFields(ReportPage& page, const AnswerIndex& index, const QString& group,
                       const QString& consultationCode);

// Writes chosen fields of a repeated group, one row per repetition (row mode) or one line per field
// (line mode). labels and names are parallel; an empty label prints the value alone. With directOnly a
// field must sit directly in the group.
void RenderGroupColumns(ReportPage& page, const AnswerIndex& index, const QString& group, bool directOnly,
                        bool lineMode, const QStringList& labels, const QStringList& names,
                        const QString& consultationCode);

// "DEF-RAZAO-SOCIAL" -> "Razao Social": the first word of a dashed name is dropped.
QString HumanizeName(const QString& text);

// The states of a CPF's fiscal region, by its ninth digit.
QString CpfRegionName(const QString& digit);

// An amount in the Brazilian form with two decimals ("1.234,50"); "_" gives "0,00", a text that is not
// a number comes back unchanged. Raises ScpcError for a number that cannot be read.
QString MoneyText(const QString& text);

} // namespace scpc
