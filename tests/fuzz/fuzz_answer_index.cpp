// Arbitrary bytes as a bureau answer: the index is built or refused with ScpcError, every search gives
// what the rules' plain text scan gives, and the group writers get through any index.
#include "controller/ScpcError.h"
#include "scpc/xml/AnswerIndex.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

using namespace scpc;

namespace {

class NullPage : public ReportPage {
public:
    void WriteLine(const QString& line) override { written += line.size(); }
    qsizetype written = 0;
};

// The search exactly as worded, over the texts alone: the oracle for the index's faster search.
QString PlainAnswerValue(const QStringList& entries, const QString& name, const QString& group, int occurrence) {
    const QString wanted = u'>' + name + u'=';
    QString current;
    QString last;
    int count = 1;
    for (const QString& entry : entries) {
        if (!entry.contains(QStringLiteral("-Inf-"))) {
            current = entry.mid(entry.indexOf(QStringLiteral(")=>")) + 3);
            if (current != last)
                last = current;
            else if (current == group)
                ++count;
        }
        if (entry.contains(wanted) && (group.isEmpty() || current == group) && count == occurrence)
            return entry.mid(entry.indexOf(name + u'=') + name.size() + 1);
    }
    return QStringLiteral("_");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    AnswerIndex index;
    try {
        index = BuildAnswerIndex(bytes);
    } catch (const ScpcError&) {
        return 0;
    }
    const QStringList& entries = index.Entries();
    if (index.Meta().size() != entries.size())
        std::abort();

    // Names and groups to search for: what the answer holds, a few it does not, and names that can only
    // match inside a value.
    QStringList names = {"", "NOME", "A=B", "X>Y"};
    QStringList groups = {""};
    QSet<QString> seen;
    for (const QString& entry : entries) {
        const QString after = entry.mid(entry.indexOf(QStringLiteral(")=>")) + 3);
        const QString name = after.left(after.indexOf(u'='));
        if (seen.contains(name) || seen.size() >= 12)
            continue;
        seen.insert(name);
        names << name << name.left(2);
        if (!entry.contains(QStringLiteral("-Inf-")))
            groups << name;
    }
    for (const QString& group : groups) {
        for (const QString& name : names) {
            for (int occurrence = 1; occurrence <= 3; ++occurrence) {
                if (AnswerValue(index, name, group, occurrence) != PlainAnswerValue(entries, name, group, occurrence))
                    std::abort();
            }
        }
    }

    NullPage page;
    for (const QString& group : groups) {
        for (const char* code : {"222", "353", "621"}) {
            try {
                RenderGroupFields(page, index, group, QLatin1String(code));
                RenderGroupColumns(page, index, group, false, false, {"Valor", "", "CPF", "CNPJ"}, names.mid(0, 4),
                                   QLatin1String(code));
                RenderGroupColumns(page, index, group, true, true, {"Assina pela Empresa", "Sexo"},
                                   names.mid(4, 2), QLatin1String(code));
            } catch (const ScpcError&) {
                // an amount that cannot be read ends a rendering with a message, as it should
            }
        }
    }
    return 0;
}
