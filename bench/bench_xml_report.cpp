// Figures for whole XML reports: decoding the answer, the index, every search and group writer of the
// report and the page file written and put in place, next to what parsing the same bytes with
// QDomDocument alone costs. Answers are the test fixtures grown to a bureau's size by repeating their
// repeated groups. Prints medians; asserts nothing.
#include "controller/Platform.h"
#include "report/ReportDisplay.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/XmlReport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using namespace scpc;

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(SCPC_SOURCE_DIR "/tests/fixtures/xml/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The first <tag>...</tag> of the answer repeated until there are `count` of them in a row.
QByteArray Repeat(QByteArray xml, const QByteArray& tag, int count) {
    const qsizetype start = xml.indexOf("<" + tag + ">");
    const QByteArray close = "</" + tag + ">";
    const qsizetype end = xml.indexOf(close, start) + close.size();
    if (start < 0 || end < close.size())
        qFatal("no %s in the answer", tag.constData());
    xml.insert(end, xml.mid(start, end - start).repeated(count - 1));
    return xml;
}

double CpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Medians of the wall time and of the processor time the program itself spent. The budget is read on
// wall time, what the operator waits; the processor time is printed beside it to tell a busy machine apart.
Timing Median(int runs, const std::function<void()>& work) {
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpu = CpuMicroseconds();
        timer.start();
        work();
        walls.push_back(timer.nsecsElapsed() / 1000.0);
        cpus.push_back(CpuMicroseconds() - cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

struct Case {
    const char* name;
    const char* code;
    QByteArray answer;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const ScopedProgramDirectory programDir(folder.path());
    ScopedReportPause noPause(0);

    QByteArray person = Fixture("answer_222_completo.xml");
    person = Repeat(Repeat(Repeat(Repeat(person, "ENDERECO", 40), "TELEFONE", 60), "PESSOA-RELACIONADA", 30),
                    "HOUSEHOLD", 20);
    QByteArray score = Fixture("answer_395.xml");
    for (const char* tag : {"DEBITOS", "RELACAO-CONSULTAS-ANTERIORES-CREDITO-SEGMENTO", "TITULOS-PROTESTADOS"})
        score = Repeat(score, tag, 60);
    QByteArray company = Fixture("answer_621.xml");
    for (const char* tag : {"DEF-SOCIO", "DEF-DEMAIS-RAMOS-ATIVIDADE", "DEF-CONSULTAS-MES", "DEF-ULTIMAS-CONSULTAS"})
        company = Repeat(company, tag, 40);

    const Case cases[] = {{"222", "222", person}, {"395", "395", score}, {"company", "621", company}};
    const int runs = 31;
    // A case name on the command line runs that case alone (for a profiler).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Case& c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        XmlReportInput input;
        input.ConsultationCode = QLatin1String(c.code);
        input.Type.str_codigo_scpc = input.ConsultationCode;
        input.Mode = QStringLiteral("Consulta");
        input.Context.Stamp = QDateTime::currentDateTime();
        const QString text = DecodeAnswer(c.answer);
        const qsizetype entries = BuildAnswerIndex(c.answer).size();

        const Timing parse = Median(runs, [&] {
            QDomDocument d;
            d.setContent(c.answer);
        });
        const Timing render = Median(runs, [&] {
            input.AnswerText = DecodeAnswer(c.answer);
            ConsultationRecord record;
            RenderXmlReport(input, record);
        });
        const Timing index = Median(runs, [&] { BuildAnswerIndex(DecodeAnswer(c.answer)); });
        const qint64 pageBytes = QFile(ReportFilePath()).size();
        std::printf("%s answer: %lld bytes, %lld index entries, page %lld bytes; median of %d runs, microseconds "
                    "(wall/processor): QDomDocument parse %.0f/%.0f, answer decoded and indexed %.0f/%.0f, whole render "
                    "%.0f/%.0f\n",
                    c.name, static_cast<long long>(c.answer.size()), static_cast<long long>(entries),
                    static_cast<long long>(pageBytes), runs, parse.wall, parse.cpu, index.wall, index.cpu, render.wall, render.cpu);
        std::printf("ratio render-%s/parse: %.2f (budget 3)\n", c.name, render.wall / parse.wall);
        Q_UNUSED(text);
    }
    return 0;
}
