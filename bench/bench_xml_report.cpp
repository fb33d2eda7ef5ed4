// Figures for whole XML reports: decoding the answer, the index, every search and group writer of the
// report and the page file written and put in place, next to what parsing the same bytes with
// QDomDocument alone costs. Answers are the test fixtures grown to a bureau's size by repeating their
// repeated groups. Prints medians; asserts nothing.
#include "controller/Platform.h"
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

// One run of the work: its wall time and the processor time the program itself spent.
Timing Measure(const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpu = CpuMicroseconds();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1000.0, CpuMicroseconds() - cpu};
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const int runs = 61;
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
        const qsizetype entries = BuildAnswerIndex(c.answer).size();

        auto parseOnce = [&] {
            QDomDocument d;
            d.setContent(c.answer);
        };
        auto renderOnce = [&] {
            input.AnswerText = DecodeAnswer(c.answer);
            ConsultationRecord record;
            RenderXmlReport(input, record);
        };
        auto indexOnce = [&] { BuildAnswerIndex(DecodeAnswer(c.answer)); };
        // Interleaved rounds, so that a parse and the render it is compared with meet the same machine:
        // on a shared machine a slow spell would otherwise fall on one side only.
        for (int i = 0; i < 3; ++i) {
            parseOnce();
            renderOnce();
        }
        std::vector<double> parseWall, parseCpu, indexWall, indexCpu, renderWall, renderCpu, ratios;
        for (int i = 0; i < runs; ++i) {
            const Timing p = Measure(parseOnce);
            const Timing x = Measure(indexOnce);
            const Timing r = Measure(renderOnce);
            parseWall.push_back(p.wall);
            parseCpu.push_back(p.cpu);
            indexWall.push_back(x.wall);
            indexCpu.push_back(x.cpu);
            renderWall.push_back(r.wall);
            renderCpu.push_back(r.cpu);
            ratios.push_back(r.wall / p.wall);
        }
        const Timing parse{MedianOf(parseWall), MedianOf(parseCpu)};
        const Timing index{MedianOf(indexWall), MedianOf(indexCpu)};
        const Timing render{MedianOf(renderWall), MedianOf(renderCpu)};
        const qint64 pageBytes = QFile(ReportFilePath()).size();
        std::printf("%s answer: %lld bytes, %lld index entries, page %lld bytes; median of %d runs, microseconds "
                    "(wall/processor): QDomDocument parse %.0f/%.0f, answer decoded and indexed %.0f/%.0f, whole render "
                    "%.0f/%.0f\n",
                    c.name, static_cast<long long>(c.answer.size()), static_cast<long long>(entries),
                    static_cast<long long>(pageBytes), runs, parse.wall, parse.cpu, index.wall, index.cpu, render.wall, render.cpu);
        // The budgeted figure is the median of each round's render over the same round's parse.
        std::printf("ratio render-%s/parse: %.2f (budget 3)\n", c.name, MedianOf(ratios));
    }
    return 0;
}
