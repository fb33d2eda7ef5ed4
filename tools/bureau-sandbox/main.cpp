// The bureau on loopback: real peers for the module's channels in tests and in the demo.
//
//   bureau-sandbox [--http-port N] [--answers DIR] [--log FILE] [--control FILE] [--fault NAME[=VALUE]]...
//                  [--exit-with-stdin]
//
// Prints one line "<listener> <port>" per listener once it listens (port 0 picks a free one), then
// "ready", and serves until it is ended. See README.md beside this file for the answer files and the fault switches.
#include "HttpSide.h"
#include "SandboxSupport.h"
#include "TcpSide.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <tuple>

namespace {

void Announce(const char* listener, quint16 port) {
    std::printf("%s %u\n", listener, unsigned(port));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Bureau stand-in on loopback: SPCA-XML over HTTP."));
    parser.addHelpOption();
    const QCommandLineOption httpPort(QStringLiteral("http-port"), QStringLiteral("HTTP port (0: any free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption answers(QStringLiteral("answers"), QStringLiteral("Folder of the answer files."),
                                     QStringLiteral("dir"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Request log (JSON lines)."),
                                 QStringLiteral("file"));
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Fault switches file, read again for every request."),
                                     QStringLiteral("file"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("A fault switch always in force."),
                                   QStringLiteral("name[=value]"));
    const QCommandLineOption exitWithStdin(QStringLiteral("exit-with-stdin"),
                                           QStringLiteral("End when standard input closes (the caller is gone)."));
    parser.addOptions({httpPort, answers, log, control, fault, exitWithStdin});
    const QCommandLineOption tcpPort(QStringLiteral("tcp-port"),
                                     QStringLiteral("Socket port answering in one line (0: any free one)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tcpBlockPort(QStringLiteral("tcp-block-port"),
                                          QStringLiteral("Socket port answering in blocks (0: any free one)."),
                                          QStringLiteral("port"), QStringLiteral("0"));
    parser.addOptions({tcpPort, tcpBlockPort});
    parser.process(app);

    QDir answerDir(parser.isSet(answers) ? parser.value(answers)
                                         : QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../tools/bureau-sandbox/answers"));
    if (!answerDir.exists()) {
        std::fprintf(stderr, "bureau-sandbox: answer folder %s not found (use --answers)\n",
                     qPrintable(answerDir.path()));
        return 2;
    }

    const FaultSwitches faults(parser.values(fault), parser.value(control));
    const RequestLog requestLog(parser.value(log));

    HttpSide http(QDir(answerDir.filePath(QStringLiteral("xml"))), faults, requestLog);
    const quint16 port = http.Start(parser.value(httpPort).toUShort());
    if (port == 0) {
        std::fprintf(stderr, "bureau-sandbox: cannot listen on HTTP port %s\n", qPrintable(parser.value(httpPort)));
        return 1;
    }
    Announce("http", port);

    // --- TCP listeners (the socket service) ---------------------------------------------------------
    const QDir socketAnswers(answerDir.filePath(QStringLiteral("socket")));
    TcpSide tcpLine(TcpSide::Mode::Line, socketAnswers, faults, requestLog);
    TcpSide tcpBlock(TcpSide::Mode::Block, socketAnswers, faults, requestLog);
    for (auto [side, option, name] : {std::tuple{&tcpLine, &tcpPort, "tcp"}, {&tcpBlock, &tcpBlockPort, "tcp-block"}}) {
        const quint16 listening = side->Start(parser.value(*option).toUShort());
        if (listening == 0) {
            std::fprintf(stderr, "bureau-sandbox: cannot listen on %s port %s\n", name,
                         qPrintable(parser.value(*option)));
            return 1;
        }
        Announce(name, listening);
    }
    // ------------------------------------------------------------------------------------------------

    // Every listener is up: callers wait for this line before they read the ports.
    std::printf("ready\n");
    std::fflush(stdout);

#ifdef Q_OS_UNIX
    // A test that crashes never ends its sandbox; the pipe to it closes, though, and that ends us.
    if (parser.isSet(exitWithStdin)) {
        auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                notifier->setEnabled(false);
                app.quit();
            }
        });
    }
#endif

    return app.exec();
}
