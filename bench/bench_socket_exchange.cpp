// The socket exchange's own cost: the channel's transport (connect, send the CSR10C line, read the
// answer line with its own reader, disconnect) next to a bare QTcpSocket doing the same exchange with
// the same sandbox listener and answer.
//   bench_socket_exchange [rounds]
#include "scpc/socket/SocketChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>

using namespace scpc;

namespace {

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

SocketRequestInput request() {
    SocketRequestInput in;
    in.OperatorName = QStringLiteral("ANA CAIXA");
    in.MemberCode = QStringLiteral("123456");
    in.SocketPassword = QStringLiteral("TAV2024");
    in.DefaultScoreCode = QStringLiteral("01");
    in.ConsultationCode = QStringLiteral("205");
    in.DocumentDigits = QStringLiteral("12345678909"); // three blocks in one line
    return in;
}

qsizetype moduleExchange(quint16 port, const QString& line) {
    TcpSocketTransport transport;
    transport.Connect(QStringLiteral("127.0.0.1"), port);
    transport.WriteLine(line);
    const QString answer = LerRespostaSocket(transport, false);
    transport.Disconnect();
    return answer.size();
}

qsizetype bareExchange(quint16 port, const QString& line) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(10000))
        qFatal("bare client: no connection");
    socket.write(line.toLatin1() + "\r\n");
    QByteArray received;
    qsizetype end = -1;
    while ((end = received.indexOf('\r')) < 0) {
        if (!socket.waitForReadyRead(10000))
            qFatal("bare client: no answer");
        received += socket.readAll();
    }
    socket.disconnectFromHost();
    return QString::fromLatin1(received.left(end)).size();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 300;

    QProcess sandbox;
    sandbox.start(QStringLiteral(SCPC_BINARY_DIR "/bureau-sandbox"),
                  {QStringLiteral("--answers"), QStringLiteral(SCPC_SOURCE_DIR "/tools/bureau-sandbox/answers")});
    quint16 port = 0;
    for (bool ready = false; !ready;) {
        if (!sandbox.waitForReadyRead(15000))
            qFatal("bureau-sandbox did not start");
        while (sandbox.canReadLine()) {
            const QList<QByteArray> parts = sandbox.readLine().trimmed().split(' ');
            if (parts.size() == 2 && parts[0] == "tcp")
                port = parts[1].toUShort();
            ready = ready || parts[0] == "ready";
        }
    }
    if (port == 0)
        qFatal("bureau-sandbox announced no socket port");

    const QString line = MontarRequisicaoSocket(request());
    if (moduleExchange(port, line) != bareExchange(port, line))
        qFatal("the two clients read different answers");

    // Interleaved, so that both meet the same machine load; each figure is the median of its rounds.
    QList<double> module, bare;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        moduleExchange(port, line);
        module << t.nsecsElapsed() / 1000.0;
        t.restart();
        bareExchange(port, line);
        bare << t.nsecsElapsed() / 1000.0;
    }
    sandbox.kill();
    sandbox.waitForFinished();

    std::printf("socket exchange (3 blocks, one line): module %.1f us, bare QTcpSocket %.1f us (median of %d)\n",
                median(module), median(bare), rounds);
    std::printf("ratio socket-exchange/bare-qt: %.2f (budget 1.2)\n", median(module) / median(bare));
    return 0;
}
