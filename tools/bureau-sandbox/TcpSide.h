#pragma once

#include "SandboxSupport.h"

#include <QDir>
#include <QMap>
#include <QTcpServer>

class QTcpSocket;

// The bureau's socket service: reads one CSR10C request line (ended by CR LF) per connection and
// answers with the blocks of the answer file chosen by the request's consultation code and document.
// A line listener sends every block in one line; a block listener sends each block as a line of its
// own. Lines end with a carriage return alone, as the bureau ends them. The connection stays open
// until the client closes it, unless a fault closes it first.
//
// Fault switches (see SandboxSupport.h for how they are given):
//   tcp-error[=message]  one error block (status 9) carrying the message
//   tcp-close-mid-line   half of the first line, then the connection is closed
//   tcp-overlong[=n]     a line of n characters (default 50001) before the answer
//   tcp-bad-status       an "X" instead of each block's status digit
//   tcp-short-block      only the first 30 characters of the first block, as a line
//   tcp-no-last-block    every block says more follow; then the connection is closed
//   tcp-slow=seconds     the answer waits that long
//   tcp-block-gap=secs   on a block listener, each block after the first comes that many seconds
//                        after the one before (fractions allowed)
//   tcp-high-bytes       accented letters go out as Latin-1 bytes (above 127); otherwise as plain letters
//   tcp-crlf             lines end with CR LF instead of CR alone
class TcpSide : public QObject {
public:
    enum class Mode { Line, Block };

    TcpSide(Mode mode, QDir answers, const FaultSwitches& faults, const RequestLog& log);

    // Listens on the loopback address; 0 picks a free port. Returns the port, 0 when it failed.
    quint16 Start(quint16 port);

    // The blocks of an answer (each 996 characters) for a request line, and the answer file used.
    struct Answer {
        QStringList blocks;
        QString file;
    };
    Answer AnswerFor(const QString& request, const QMap<QString, QString>& faults) const;

private:
    void Accept();
    void Serve(QTcpSocket* socket, const QByteArray& request);

    Mode m_mode;
    QDir m_answers;
    const FaultSwitches& m_faults;
    const RequestLog& m_log;
    QTcpServer m_server;
};
