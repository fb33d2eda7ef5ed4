// Figures for the XML channel's exchange: our transport (post, bounded wait, status and content-type
// checks) plus reading the answer in its encoding (the address is given, not read from a database),
// against a bare QNetworkAccessManager post of the same bytes to the same sandbox. Reading the answer
// as XML belongs to the report's index and is timed with the renders (bench_xml_report). Prints medians
// and the budgeted ratio; asserts nothing.
//
//   bench_xml_exchange [ROUNDS]
#include "harness/BureauSandbox.h"
#include "scpc/xml/SpcaXmlRequest.h"
#include "scpc/xml/XmlExchange.h"
#include "workflow/BureauChannels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace scpc;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray BarePost(QNetworkAccessManager& manager, const QString& address, const QByteArray& body) {
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", "\"\"");
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 200;

    const harness::BureauSandbox sandbox({}, harness::BureauSandbox::Bookkeeping::Off);
    const QString address = sandbox.xmlAddress();

    SpcaXmlRequestInput in;
    in.MemberCode = QStringLiteral("123456");
    in.XmlPassword = QStringLiteral("Senha#1391");
    in.ConsultationCode = QStringLiteral("222");
    in.DocumentText = QStringLiteral("529.982.247-25");
    in.Complement.QuadroSocialRestr = in.Complement.Faturamento = in.Complement.LinhaCredito = true;
    const QByteArray body = BuildSpcaXmlRequest(in).toUtf8();

    const QString request = QString::fromUtf8(body);
    QNetworkAccessManager bare;
    BureauChannels channels;
    auto runOurs = [&] { return PostSpcaXml(channels.Http(), address, request).size(); };
    auto runBare = [&] { return BarePost(bare, address, body).size(); };
    // Warm both paths (connections, lazily created objects) before measuring.
    for (int i = 0; i < 5; ++i) {
        runOurs();
        runBare();
    }

    std::vector<double> oursMs;
    std::vector<double> bareMs;
    qsizetype sink = 0;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        // Interleaved, so that both meet the same machine load.
        timer.start();
        sink += runOurs();
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        sink += runBare();
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double o = Median(oursMs);
    const double b = Median(bareMs);
    std::printf("rounds: %d, answer characters read: %lld\n", rounds, static_cast<long long>(sink));
    std::printf("median xml-exchange (post + checks + decode): %.3f ms\n", o);
    std::printf("median bare-qt (post + readAll): %.3f ms\n", b);
    std::printf("ratio xml-exchange/bare-qt: %.2f (budget 1.2)\n", o / b);
    return 0;
}
