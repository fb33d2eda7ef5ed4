/*
 * Plays the XML consultation service over HTTP, faults included, by writing the response bytes
 * straight to the socket. handleRequest reads the switches, has ReplyFor choose a status, a
 * content type and a body, logs the request and then sends the bytes from a timer. ReplyFor picks
 * an answer file, fills it through AnswerBytes and lets the switches alter the result one after
 * another. The log entry is written before the answer goes out, so a client holding its answer can
 * already find the entry. The switches and the log are held by reference and must outlive the
 * server.
 */
#include "HttpSide.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

// The document as answer files are named: its digits and, for an alphanumeric CNPJ, its letters (in
// capitals); the punctuation, the kind's prefix and the blanks around it do not count.
QString DocumentKey(const QString& text) {
    // The comparisons cover ASCII only, so accented letters drop out with the punctuation:
    // "12.345.678/0001-95" gives "12345678000195", and text without digits or letters gives an
    // empty key.
    QString key;
    for (const QChar c : text)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            key += c;
        else if (c >= u'a' && c <= u'z')
            key += c.toUpper();
    return key;
}

QString XmlEscaped(const QString& text) {
    // The ampersand goes first; done last, it would escape the others again and turn "<" into
    // "&amp;lt;". Quotes are left alone, so a value fits in element text but not in an attribute.
    QString out = text;
    out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return out;
}

const QString kDefaultErrorMessage = QStringLiteral("CÓDIGO DE ASSOCIADO OU SENHA INVÁLIDOS");

constexpr qsizetype kChunkBytes = 64 * 1024;

// The size line is in hexadecimal: a full piece of 65536 bytes starts with "10000". Empty data
// would produce the chunk that ends the body, so callers pass pieces that hold something.
QByteArray Chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// An answer that never ends: no length, so it would end with the connection, the start of a document,
// then comments for as long as the client reads, written as the socket drains so that the sandbox
// itself holds little.
void StreamForever(QTcpSocket* socket) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n");
    socket->write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SPCA-XML><RESPOSTA>");
    // The 7 bytes taken off are the "<!--" and the "-->", so each filler is a whole comment of
    // exactly kChunkBytes.
    const QByteArray filler = "<!--" + QByteArray(kChunkBytes - 7, 'x') + "-->";
    // Stops once 262144 bytes wait in the socket, and bytesWritten calls it again as they leave.
    // The socket is also the connection's context, so the writing ends with it.
    const auto more = [socket, filler] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * kChunkBytes)
            socket->write(filler);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace

HttpSide::HttpSide(QDir answers, const FaultSwitches& faults, const RequestLog& log)
    : m_answers(std::move(answers)), m_faults(faults), m_log(log) {}

quint16 HttpSide::Start(quint16 port) {
    return listen(QHostAddress::LocalHost, port);
}

QByteArray HttpSide::AnswerBytes(const QString& fileName, const QMap<QString, QString>& values) const {
    QFile file(m_answers.filePath(fileName));
    // A file that cannot be opened gives an empty body; ReplyFor does not change the status for
    // it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Answer files are UTF-8; "{{NAME}}" takes the request's value of element NAME (the bureau echoes
    // the switches it was sent) or, for "{{MENSAGEM}}", the error message in force.
    // "{{NAME|FALLBACK}}" gives FALLBACK when the request has no such value (see FillTemplate).
    return FillTemplate(QString::fromUtf8(file.readAll()), values, XmlEscaped).toUtf8();
}

HttpSide::Reply HttpSide::ReplyFor(const QMap<QString, QString>& request,
                                   const QMap<QString, QString>& faults) const {
    // The first three switches replace the whole reply and return at once, http404 before html
    // before plain. Their answerFile stays empty for the log, and the later switches, such as bom
    // or big, do not act on them.
    Reply reply;
    if (faults.contains(QStringLiteral("http404"))) {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.contentType = "text/html";
        reply.body = "<html><body><h1>404 - Recurso não encontrado</h1></body></html>";
        return reply;
    }
    if (faults.contains(QStringLiteral("html"))) {
        reply.contentType = "text/html";
        reply.body = "<html><head><title>Manutenção</title></head>"
                     "<body><h1>Serviço em manutenção programada</h1></body></html>";
        return reply;
    }
    if (faults.contains(QStringLiteral("plain"))) {
        reply.contentType = "text/plain";
        reply.body = QStringLiteral("Serviço temporariamente indisponível").toUtf8();
        return reply;
    }

    // A copy of the request's elements, so placeholders can echo them; MENSAGEM and DOCUMENTO set
    // below replace elements of the same name.
    QMap<QString, QString> values = request;
    const QString code = request.value(QStringLiteral("S-CONSULTA"));
    // S-CNPJ counts only when S-CPF is absent or holds no digit or letter.
    QString document = DocumentKey(request.value(QStringLiteral("S-CPF")));
    if (document.isEmpty())
        document = DocumentKey(request.value(QStringLiteral("S-CNPJ")));

    // The order decides: a forced error wins over a request that does not parse, then the file for
    // code and document, then the file for the code alone, then the error answer. Code "ABC" with
    // document 12345678901 tries "ABC-12345678901.xml", then "ABC.xml", then falls back to
    // "erro.xml".
    if (faults.contains(QStringLiteral("status9"))) {
        const QString message = faults.value(QStringLiteral("status9"));
        values.insert(QStringLiteral("MENSAGEM"), message.isEmpty() ? kDefaultErrorMessage : message);
        reply.answerFile = QStringLiteral("erro.xml");
    } else if (request.contains(QStringLiteral("#erro"))) {
        values.insert(QStringLiteral("MENSAGEM"), QStringLiteral("REQUISIÇÃO XML INVÁLIDA"));
        reply.answerFile = QStringLiteral("erro.xml");
    } else if (!code.isEmpty() && m_answers.exists(code + u'-' + document + QStringLiteral(".xml"))) {
        reply.answerFile = code + u'-' + document + QStringLiteral(".xml");
    } else if (!code.isEmpty() && m_answers.exists(code + QStringLiteral(".xml"))) {
        reply.answerFile = code + QStringLiteral(".xml");
    } else {
        values.insert(QStringLiteral("MENSAGEM"),
                      QStringLiteral("CONSULTA %1 NÃO DISPONÍVEL PARA ESTE ASSOCIADO").arg(code));
        reply.answerFile = QStringLiteral("erro.xml");
    }
    // The document as the bureau writes it in its answers: without punctuation.
    values.insert(QStringLiteral("DOCUMENTO"), document);
    // Must follow the inserts above, because the placeholders are filled here from values.
    reply.body = AnswerBytes(reply.answerFile, values);

    // The declaration is changed along with the bytes so that the two agree. The charset leaves
    // the content type too, since it would still say UTF-8.
    if (faults.contains(QStringLiteral("latin1"))) {
        static const QRegularExpression declared(QStringLiteral("encoding=\"[^\"]*\""));
        QString text = QString::fromUtf8(reply.body);
        text.replace(declared, QStringLiteral("encoding=\"ISO-8859-1\""));
        reply.body = text.toLatin1();
        reply.contentType = "text/xml";
    }
    // Comes after the Latin-1 step, which would otherwise decode the mark as part of the text.
    if (faults.contains(QStringLiteral("bom")))
        reply.body.prepend("\xEF\xBB\xBF");
    if (faults.contains(QStringLiteral("malformed"))) {
        // The document loses its closing tag: an answer cut short on the way.
        const qsizetype close = reply.body.lastIndexOf("</");
        // Without any "</" the index is -1 and the body stays whole. "<a><b>x</b></a>" becomes
        // "<a><b>x</b>".
        if (close > 0)
            reply.body.truncate(close);
    }
    // Unlike http404, this keeps the chosen body and answer file and changes only the status line.
    if (faults.contains(QStringLiteral("http500"))) {
        reply.status = 500;
        reply.reason = "Internal Server Error";
    }
    // Grown to exactly N bytes by a comment after the document, which leaves it well-formed.
    const qsizetype grownTo = faults.value(QStringLiteral("big")).toLongLong();
    // Six characters before and three after. A body of 1000 bytes with big=5000 gets 3991 filler
    // characters: 1000 + 9 + 3991 = 5000. Without the switch grownTo is 0 and nothing is added; a
    // target too close to the current size is ignored as well.
    constexpr qsizetype kCommentFrame = 9; // "\r\n<!--" and "-->"
    if (grownTo >= reply.body.size() + kCommentFrame)
        reply.body += "\r\n<!--" + QByteArray(grownTo - reply.body.size() - kCommentFrame, 'x') + "-->";
    return reply;
}

bool HttpSide::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Read once, so the log entry and the answer rest on the same switches even if the control
    // file changes meanwhile.
    const QMap<QString, QString> faults = m_faults.Current();

    QJsonObject entry;
    entry.insert(QStringLiteral("channel"), QStringLiteral("http"));
    entry.insert(QStringLiteral("method"), QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>()
                                                                   .valueToKey(int(request.method()))));
    entry.insert(QStringLiteral("path"), request.url().path());
    QJsonArray headers;
    for (const auto& [name, value] : request.headers())
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    entry.insert(QStringLiteral("headers"), headers);
    entry.insert(QStringLiteral("body"), QString::fromUtf8(request.body()));
    // The text form above loses bytes that are not valid UTF-8; this one keeps the body exactly.
    entry.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(request.body().toBase64()));
    QJsonArray faultList;
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        faultList.append(it.value().isEmpty() ? it.key() : it.key() + u'=' + it.value());
    entry.insert(QStringLiteral("faults"), faultList);

    // Handled before everything else, so no other switch, slow and close included, has an effect
    // beside it.
    if (faults.contains(QStringLiteral("endless"))) {
        entry.insert(QStringLiteral("answer"), QString());
        m_log.Append(entry);
        StreamForever(socket);
        return true;
    }

    const Reply reply = ReplyFor(XmlRequestValues(request.body()), faults);
    entry.insert(QStringLiteral("answer"), faults.contains(QStringLiteral("close")) ? QString() : reply.answerFile);
    m_log.Append(entry);

    // Stays empty under the close switch; the timer below then ends the connection without a byte
    // sent.
    QByteArray bytes;
    if (!faults.contains(QStringLiteral("close"))) {
        bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        bytes += "Content-Type: " + reply.contentType + "\r\n";
        if (faults.contains(QStringLiteral("no-length"))) {
            // Sent in pieces: the client learns the size only as it reads.
            bytes += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            // A body of 150000 bytes goes out as pieces of 65536, 65536 and 18928; an empty body
            // sends only the closing "0" chunk.
            for (qsizetype at = 0; at < reply.body.size(); at += kChunkBytes)
                bytes += Chunk(reply.body.mid(at, kChunkBytes));
            bytes += "0\r\n\r\n";
        } else {
            bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            bytes += "Connection: close\r\n\r\n";
            bytes += reply.body;
        }
    }
    // slow=1.5 gives 1500 ms. A missing or unreadable value counts as 0, and a negative one is
    // raised to 0.
    const int delayMs = qMax(0, int(faults.value(QStringLiteral("slow")).toDouble() * 1000));
    // The client may hang up during the delay and the socket be deleted; the pointer then turns
    // null and the timer does nothing.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(delayMs, this, [target, bytes] {
        if (!target)
            return;
        if (!bytes.isEmpty())
            target->write(bytes);
        // Closes only after the bytes still waiting have been written.
        target->disconnectFromHost();
    });
    return true;
}

void HttpSide::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}
