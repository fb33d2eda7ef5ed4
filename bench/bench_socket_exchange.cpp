// The socket exchange's own cost: the channel's transport (connect, send the CSR10C line, read the
// answer line with its own reader, disconnect) next to a bare QTcpSocket doing the same exchange with
// the same sandbox listener and answer; then the text report of that three-block answer (page and
// registration data) next to a bare loop saving the same page lines to a file.
//   bench_socket_exchange [rounds]
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "scpc/socket/SocketChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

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

QString moduleExchange(quint16 port, const QString& line) {
    TcpSocketTransport transport;
    transport.Connect(QStringLiteral("127.0.0.1"), port);
    transport.WriteLine(line);
    const QString answer = LerRespostaSocket(transport, false);
    transport.Disconnect();
    return answer;
}

// The floor for a page: the same lines, encoded and put in place whole (a page is never left half
// written, so the floor replaces its file the same way), nothing else.
void bareWrite(const QString& path, const QStringList& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("bare write: cannot open %s", qPrintable(path));
    QStringEncoder encoder("windows-1252");
    for (const QString& line : lines)
        file.write(QByteArray(encoder.encode(line)) + "\r\n");
    if (!file.commit())
        qFatal("bare write: cannot save %s", qPrintable(path));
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

    auto sandbox = std::make_unique<harness::BureauSandbox>(QStringList{}, harness::BureauSandbox::Bookkeeping::Off);
    const quint16 port = sandbox->socketPort();
    if (port == 0)
        qFatal("bureau-sandbox announced no socket port");

    const QString line = MontarRequisicaoSocket(request());
    const QString answer = moduleExchange(port, line);
    if (answer.size() != bareExchange(port, line))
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
    sandbox.reset();

    std::printf("socket exchange (3 blocks, one line): module %.1f us, bare QTcpSocket %.1f us (median of %d)\n",
                median(module), median(bare), rounds);
    std::printf("ratio socket-exchange/bare-qt: %.2f (budget 1.2)\n", median(module) / median(bare));

    QTemporaryDir dir;
    const ScopedProgramDirectory programDir(dir.path());
    SocketReportInput input;
    input.ConsultationCode = QStringLiteral("205");
    input.DocumentDigits = QStringLiteral("12345678909");
    input.Mode = QStringLiteral("Resultado");
    ConsultationRecord record;
    GerarPaginaSocket(answer, input, record);
    QFile page(ReportFilePath());
    if (!page.open(QIODevice::ReadOnly))
        qFatal("no page written");
    QStringDecoder decoder("windows-1252");
    const QStringList pageLines = QString(decoder.decode(page.readAll())).split(QStringLiteral("\r\n"));
    page.close();
    const QString barePath = dir.filePath(QStringLiteral("bare.html"));

    QList<double> render, write;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        GerarPaginaSocket(answer, input, record);
        render << t.nsecsElapsed() / 1000.0;
        t.restart();
        bareWrite(barePath, pageLines);
        write << t.nsecsElapsed() / 1000.0;
    }
    std::printf("text report (3 blocks, page + registration data): module %.1f us, bare save %.1f us\n",
                median(render), median(write));
    std::printf("ratio socket-render/bare-save: %.2f (budget 1.5)\n", median(render) / median(write));
    return 0;
}
