// The bureau on loopback: real peers for the module's channels in tests and in the demo.
//
//   bureau-sandbox [--http-port N] [--answers DIR] [--log FILE] [--control FILE] [--fault NAME[=VALUE]]...
//
// Prints one line "http <port>" per listener once it listens (port 0 picks a free one), then serves
// until it is ended. See README.md beside this file for the answer files and the fault switches.
#include "HttpSide.h"
#include "SandboxSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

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
    parser.addOptions({httpPort, answers, log, control, fault});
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

    // --- TCP listeners (the socket service) start here -------------------------------------------
    // They take answerDir, faults and requestLog like the HTTP side and announce their ports with
    // Announce("tcp", ...) once they listen.
    // ------------------------------------------------------------------------------------------------

    return app.exec();
}
