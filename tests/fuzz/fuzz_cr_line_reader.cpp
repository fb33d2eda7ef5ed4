// Arbitrary byte streams through the socket channel's line reader, cut into pieces at arbitrary points:
// the pieces give the same lines (or the same refusal) as the stream read whole, which are the lines a
// plain split at each carriage return gives, none over the cap, and the bytes not yet in a line are
// exactly the tail after the last carriage return.
#include "controller/ScpcError.h"
#include "scpc/socket/SocketLineReader.h"

#include <QList>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace scpc;

namespace {

struct Outcome {
    QStringList lines;
    bool refused = false;
    qsizetype pending = 0;
};

Outcome Read(qsizetype cap, const QList<QByteArrayView>& pieces) {
    Outcome outcome;
    CrLineReader reader(cap);
    try {
        for (const QByteArrayView piece : pieces) {
            reader.Append(piece);
            while (const std::optional<QString> line = reader.TakeLine())
                outcome.lines << *line;
        }
    } catch (const ScpcError&) {
        outcome.refused = true;
    }
    outcome.pending = reader.Pending();
    return outcome;
}

// The rule itself, over the whole stream at once.
Outcome Expected(qsizetype cap, QByteArrayView stream) {
    Outcome outcome;
    qsizetype start = 0;
    for (qsizetype cr = stream.indexOf('\r'); cr >= 0; cr = stream.indexOf('\r', start)) {
        if (cr - start > cap) {
            outcome.refused = true;
            return outcome;
        }
        outcome.lines << DecodeSocketText(stream.sliced(start, cr - start));
        start = cr + 1;
    }
    outcome.refused = stream.size() - start > cap;
    outcome.pending = stream.size() - start;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first byte sets a small cap (so long lines are cheap to reach), the second seeds the cuts.
    const qsizetype cap = data[0] % 64;
    quint32 cuts = data[1] * 2654435761u + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);

    QList<QByteArrayView> pieces;
    for (qsizetype at = 0; at < stream.size();) {
        cuts = cuts * 1103515245u + 12345u;
        const qsizetype n = std::min<qsizetype>(stream.size() - at, (cuts >> 16) % 17);
        pieces << stream.sliced(at, n); // empty pieces too: a read that brought nothing
        at += n;
    }

    const Outcome whole = Read(cap, {stream});
    const Outcome cut = Read(cap, pieces);
    const Outcome expected = Expected(cap, stream);
    if (whole.refused != expected.refused || cut.refused != expected.refused)
        std::abort();
    // Every line before a refusal is handed out, and nothing after it.
    if (whole.lines != expected.lines || cut.lines != expected.lines)
        std::abort();
    for (const QString& line : cut.lines) {
        if (line.size() > cap || line.contains(u'\r'))
            std::abort();
    }
    if (!expected.refused && (whole.pending != expected.pending || cut.pending != expected.pending))
        std::abort();
    return 0;
}
