/*
 * Plays the socket consultation service, taking one request line per connection and answering in
 * fixed-width blocks. Accept gathers bytes until the line is complete and hands it to Serve, which
 * reads the switches, gets the blocks from AnswerFor, logs the request and then sends the bytes in
 * timed pieces. Faults act in two places: AnswerFor alters what the blocks say, Serve their
 * encoding, length, timing and the closing of the connection. The switches and the log are held by
 * reference and must outlive the object.
 */
#include "TcpSide.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kBlockSize = 996;
constexpr int kHeaderSize = 48;
// In bytes: a request that reaches this size without a line feed is served as it stands.
constexpr qsizetype kMaxRequest = 100000;

const QString kDefaultError = QStringLiteral("ASSOCIADO NAO AUTORIZADO PARA ESTA CONSULTA");

// The request's document field as answer files are named: without the kind ("CPF" or "CNPJ") in front
// and the blanks behind, its digits and, for an alphanumeric CNPJ, its letters (in capitals).
QString DocumentKey(const QString& field) {
    QString document = field.trimmed();
    // The kind has to go before the filter below, which keeps letters: "CPF12345678901" must give
    // "12345678901". At most one kind is removed, and only in capitals.
    for (const QLatin1String kind : {QLatin1String("CNPJ"), QLatin1String("CPF")})
        if (document.startsWith(kind)) {
            document.remove(0, kind.size());
            break;
        }
    QString key;
    for (const QChar c : document)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            key += c;
        else if (c >= u'a' && c <= u'z')
            key += c.toUpper();
    return key;
}

// What an answer file's placeholders can show of a CSR10C request line (see README.md): the fields at
// their places in the line, without the blanks that fill them.
QMap<QString, QString> SocketValues(const QString& request) {
    // Positions count from 1 and mid() from 0, so field(40, 8) reads the same characters as
    // request.mid(39, 8) in AnswerFor. A field past the end of a short line comes out empty.
    const auto field = [&request](int position, int width) { return request.mid(position - 1, width).trimmed(); };
    QMap<QString, QString> values;
    values.insert(QStringLiteral("CODIGO"), field(40, 8));
    QString document = field(48, 20);
    QString kind;
    for (const QString& prefix : {QStringLiteral("CNPJ"), QStringLiteral("CPF")}) {
        if (document.startsWith(prefix)) {
            kind = prefix;
            document = document.mid(prefix.size());
            break;
        }
    }
    values.insert(QStringLiteral("TIPO-DOCUMENTO"), kind);
    values.insert(QStringLiteral("DOCUMENTO"), document);
    // Punctuated only at full length: CPF 12345678901 shows as 123.456.789-01 and CNPJ
    // 12345678000195 as 12.345.678/0001-95. Any other length, or a field without a kind, is shown
    // as it came.
    QString shown = document;
    if (kind == u"CPF" && document.size() == 11)
        shown = QStringLiteral("%1.%2.%3-%4").arg(document.mid(0, 3), document.mid(3, 3), document.mid(6, 3),
                                                  document.mid(9, 2));
    else if (kind == u"CNPJ" && document.size() == 14)
        shown = QStringLiteral("%1.%2.%3/%4-%5").arg(document.mid(0, 2), document.mid(2, 3), document.mid(5, 3),
                                                     document.mid(8, 4), document.mid(12, 2));
    values.insert(QStringLiteral("DOCUMENTO-FORMATADO"), shown);
    values.insert(QStringLiteral("NOME"), field(108, 50));
    const QString birth = field(158, 8);
    // Eight zeros count as no date, so a placeholder's fallback applies.
    values.insert(QStringLiteral("NASCIMENTO"), birth == u"00000000" ? QString() : birth);
    values.insert(QStringLiteral("BANCO"), field(174, 3));
    values.insert(QStringLiteral("AGENCIA"), field(177, 5));
    values.insert(QStringLiteral("CONTA"), field(182, 15));
    values.insert(QStringLiteral("CHEQUE"), field(198, 8));
    return values;
}

} // namespace

TcpSide::TcpSide(Mode mode, QDir answers, const FaultSwitches& faults, const RequestLog& log)
    : m_mode(mode), m_answers(std::move(answers)), m_faults(faults), m_log(log) {
    connect(&m_server, &QTcpServer::newConnection, this, &TcpSide::Accept);
}

quint16 TcpSide::Start(quint16 port) {
    // The port is read back from the server because a request for port 0 leaves the choice to the
    // system.
    return m_server.listen(QHostAddress::LocalHost, port) ? m_server.serverPort() : 0;
}

TcpSide::Answer TcpSide::AnswerFor(const QString& request, const QMap<QString, QString>& faults) const {
    Answer answer;
    const QString code = request.mid(39, 8).trimmed();
    const QString document = DocumentKey(request.mid(47, 20));

    QString errorMessage;
    // Same order as on the HTTP side: the forced error, the file for code and document, the file
    // for the code alone, then an error naming the code.
    if (faults.contains(QStringLiteral("tcp-error"))) {
        errorMessage = faults.value(QStringLiteral("tcp-error"));
        if (errorMessage.isEmpty())
            errorMessage = kDefaultError;
    } else if (!code.isEmpty() && m_answers.exists(code + u'-' + document + QStringLiteral(".txt"))) {
        answer.file = code + u'-' + document + QStringLiteral(".txt");
    } else if (!code.isEmpty() && m_answers.exists(code + QStringLiteral(".txt"))) {
        answer.file = code + QStringLiteral(".txt");
    } else {
        errorMessage = QStringLiteral("CONSULTA %1 NAO DISPONIVEL PARA ESTE ASSOCIADO").arg(code);
    }
    // An empty file name marks the error cases: they get a single block numbered 1, with status 9
    // and a blank result.
    if (answer.file.isEmpty()) {
        answer.blocks.append(SocketBlock(request, u'9', u' ', 1, {errorMessage}));
        return answer;
    }

    // An answer file: "#" lines are notes, "RESULTADO x" (one character) gives the result code, "---" starts the next
    // block, every other line is one text line of the current block. Placeholders are filled first.
    QFile file(m_answers.filePath(answer.file));
    // If the file does not open, the defaults remain: result "0" and one block without text, which
    // SocketBlock fills with blanks.
    SocketAnswerFile read;
    if (file.open(QIODevice::ReadOnly))
        read = ReadSocketAnswer(
            FillTemplate(QString::fromUtf8(file.readAll()), SocketValues(request), [](const QString& v) { return v; }));
    const QChar result = read.Result;
    const QList<QStringList>& blocks = read.Blocks;
    const bool noLast = faults.contains(QStringLiteral("tcp-no-last-block"));
    for (int i = 0; i < blocks.size(); ++i) {
        const bool last = i == blocks.size() - 1;
        // Status 1 says more blocks follow and 0 marks the last. Three blocks carry 1, 1, 0, or 1,
        // 1, 1 under tcp-no-last-block.
        const QChar status = last && !noLast ? u'0' : u'1';
        answer.blocks.append(SocketBlock(request, status, result, i + 1, blocks[i]));
    }
    // Index 39 is the status, after the 31 echoed characters and the 8 blanks. An error block was
    // returned earlier and keeps its 9.
    if (faults.contains(QStringLiteral("tcp-bad-status")))
        for (QString& block : answer.blocks)
            block[39] = u'X';
    return answer;
}

void TcpSide::Accept() {
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // On the heap because a request may arrive over several readyRead calls that must add to
        // the same buffer; it is freed when the socket is destroyed.
        auto* received = new QByteArray;
        connect(socket, &QObject::destroyed, socket, [received] { delete received; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf('\n');
            // Waits for more until a line feed or the size limit is reached. In the second case
            // end is still negative and everything received is the request.
            if (end < 0 && received->size() < kMaxRequest)
                return;
            QByteArray request = received->left(end < 0 ? received->size() : end);
            if (request.endsWith('\r'))
                request.chop(1);
            received->clear();
            // One request per connection: whatever comes after it is not read.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            Serve(socket, request);
        });
    }
}

void TcpSide::Serve(QTcpSocket* socket, const QByteArray& requestBytes) {
    const QMap<QString, QString> faults = m_faults.Current();
    // Latin-1 gives one character per byte, so the field positions match the bytes sent; decoding
    // as UTF-8 could shift them.
    const QString request = QString::fromLatin1(requestBytes);
    // Comes before the log entry, which records the answer file chosen.
    const Answer answer = AnswerFor(request, faults);

    QJsonObject entry;
    entry.insert(QStringLiteral("channel"), QStringLiteral("tcp"));
    entry.insert(QStringLiteral("mode"), m_mode == Mode::Block ? QStringLiteral("block") : QStringLiteral("line"));
    entry.insert(QStringLiteral("port"), int(m_server.serverPort()));
    entry.insert(QStringLiteral("body"), request);
    entry.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(requestBytes.toBase64()));
    QJsonArray faultList;
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        faultList.append(it.value().isEmpty() ? it.key() : it.key() + u'=' + it.value());
    entry.insert(QStringLiteral("faults"), faultList);
    entry.insert(QStringLiteral("answer"), answer.file);
    m_log.Append(entry);

    const QByteArray end = faults.contains(QStringLiteral("tcp-crlf")) ? QByteArray("\r\n") : QByteArray("\r");
    const bool highBytes = faults.contains(QStringLiteral("tcp-high-bytes"));
    // Both ways an accented letter of Latin-1 takes one byte, so the columns stay aligned.
    auto encode = [highBytes](const QString& text) { return highBytes ? text.toLatin1() : PlainLetters(text).toLatin1(); };

    QList<QByteArray> lines;
    // Three blocks make three lines of 996 bytes on a block listener and a single line of 2988 on
    // a line listener.
    if (m_mode == Mode::Block) {
        for (const QString& block : answer.blocks)
            lines.append(encode(block));
    } else {
        lines.append(encode(answer.blocks.join(QString())));
    }

    // What goes out, in pieces: each piece after the first waits for the block gap.
    QList<QByteArray> pieces{QByteArray()};
    // The blocks have announced one more, so the client meets the end of the connection while it
    // waits for it.
    bool closeAfter = faults.contains(QStringLiteral("tcp-no-last-block"));
    if (faults.contains(QStringLiteral("tcp-overlong"))) {
        const int asked = faults.value(QStringLiteral("tcp-overlong")).toInt();
        // A missing, unreadable, zero or negative number gives the default. The real answer still
        // follows this line in the same piece.
        const int length = asked > 0 ? asked : 50001;
        pieces.last() += QByteArray(length, 'X') + end;
    }
    const int gapMs = qMax(0, int(faults.value(QStringLiteral("tcp-block-gap")).toDouble() * 1000));
    // Half of a 996-byte line is 498 bytes, sent without a line end. This wins over
    // tcp-short-block. first() always has a line, since AnswerFor returns at least one block.
    if (faults.contains(QStringLiteral("tcp-close-mid-line"))) {
        pieces.last() += lines.first().left(lines.first().size() / 2);
        closeAfter = true;
    } else if (faults.contains(QStringLiteral("tcp-short-block"))) {
        pieces.last() += lines.first().left(30) + end;
    } else {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A new piece starts only on a block listener with a gap set; otherwise everything
            // goes out in one write.
            if (i > 0 && gapMs > 0 && m_mode == Mode::Block)
                pieces.append(QByteArray());
            pieces.last() += lines[i] + end;
        }
    }

    const int delayMs = qMax(0, int(faults.value(QStringLiteral("tcp-slow")).toDouble() * 1000));
    QPointer<QTcpSocket> target(socket);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i == pieces.size() - 1;
        // All timers are set now, each with its own delay: with tcp-slow=1, tcp-block-gap=0.5 and
        // three blocks they fire at 1000, 1500 and 2000 ms. Only the last piece may close the
        // connection, so it cannot cut off an earlier one.
        QTimer::singleShot(delayMs + int(i) * gapMs, this, [target, bytes = pieces[i], close = last && closeAfter] {
            // The client may have left between two pieces, and its socket may be gone.
            if (!target)
                return;
            target->write(bytes);
            if (close)
                target->disconnectFromHost();
        });
    }
}
