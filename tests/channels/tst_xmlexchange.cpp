// The SPCA-XML exchange against the bureau sandbox on loopback: what leaves, what comes back, and how
// every kind of failure reaches the operator.
#include "ApplicationQuitting.h"
#include "ScopedEnvironment.h"
#include "controller/ScpcError.h"
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/HttpTransport.h"
#include "scpc/xml/SpcaXmlRequest.h"
#include "scpc/xml/XmlExchange.h"
#include "workflow/BureauChannels.h"
#include "workflow/ChannelXml.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace scpc;
using namespace scpc::harness;
using scpc::test::ScopedEnvironment;

namespace {

// Runs the XML exchange end to end against a local bureau sandbox and checks the bytes that arrive
// there, the answer as decoded, and the message an operator would get for a failure. A test
// usually creates a TestDb and a BureauSandbox, stores the sandbox address in that database, sets
// the faults wanted and only then calls Exchange, or FailureOf when it expects an error. The
// database alias is the link between the two, because the exchange finds its address through it.
// The HTTP client outlives the single tests, so several of them end with an ordinary exchange to
// show that a broken one left nothing behind.
const QString kMaria = QStringLiteral("MARIA DA CONCEIÇÃO ARAÚJO NOGUEIRA");

// Leaves DocumentIsCpf at its default, where CompanyRequest sets it to false. The document number
// goes in with its punctuation.
QString PersonRequest() {
    SpcaXmlRequestInput in;
    in.MemberCode = QStringLiteral("123456");
    in.XmlPassword = QStringLiteral("Senha#1391");
    in.ConsultationCode = QStringLiteral("222");
    in.DocumentText = QStringLiteral("529.982.247-25");
    in.Complement.QuadroSocial = true;
    return BuildSpcaXmlRequest(in);
}

// The company name mixes accents with &, < and >, so one request exercises both the escaping and
// the UTF-8 encoding. The code is a parameter because hostileDocumentTypes uses 900 and 901 to get
// its two special answers.
QString CompanyRequest(const QString& code) {
    SpcaXmlRequestInput in;
    in.MemberCode = QStringLiteral("123456");
    in.XmlPassword = QStringLiteral("Senha#1391");
    in.ConsultationCode = code;
    in.DocumentIsCpf = false;
    in.DocumentText = QStringLiteral("11.222.333/0001-81");
    in.Complement.Razao = QStringLiteral("Açougue & Mercearia <Irmãos Peçanha>");
    return BuildSpcaXmlRequest(in);
}

// The exchange through the module's HTTP client, one for the whole test as one window keeps one.
QString Exchange(const QString& request, const QString& alias) {
    // Built on the first call, when the test application already exists, and reused by every later
    // one, so tests are not isolated from each other at this point.
    static BureauChannels channels;
    return ExchangeSpcaXml(channels.Http(), request, alias);
}

// Runs the exchange and reads the answer as the report does; gives the message raised, or a null text.
QString FailureOf(const QString& request, const QString& alias) {
    // Sending and reading share one try block, so an answer that arrives but cannot be indexed
    // counts as a failure too. Only ScpcError is turned into a message; another exception type
    // would leave this function.
    try {
        BuildAnswerIndex(Exchange(request, alias));
    } catch (const ScpcError& e) {
        return e.message();
    }
    // Null rather than empty: callers use isNull() to tell "nothing was raised" from a message
    // that happens to have no text.
    return QString();
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// database and sandbox are new for each row. A renamed slot must keep its pair in step.
class TestXmlExchange : public QObject {
    Q_OBJECT
private slots:
    void requestArrivesAsSent();
    void answersReadInTheirEncoding_data();
    void answersReadInTheirEncoding();
    void failures_data();
    void failures();
    void addressReadOnEveryCall();
    void addressMissingOrUnreachable();
    void silentBureauEndsWithinTheBound();
    void answerPastTheSizeLimitIsStopped_data();
    void answerPastTheSizeLimitIsStopped();
    void hostileDocumentTypes();
    // Makes the application quit for a moment; ApplicationQuitting puts it back.
    void quittingEndsTheExchange_data();
    void quittingEndsTheExchange();
};

void TestXmlExchange::requestArrivesAsSent() {
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    const QString request = CompanyRequest(QStringLiteral("621"));
    Exchange(request, db.alias());

    // A single logged request also rules out a silent retry or a preliminary probe.
    const auto received = sandbox.Requests();
    QCOMPARE(received.size(), 1);
    const LoggedRequest& r = received.first();
    QCOMPARE(r.method, QStringLiteral("Post"));
    QCOMPARE(r.path, QStringLiteral("/spcaxml"));
    QCOMPARE(r.header(QStringLiteral("Content-Type")), QStringLiteral("text/xml; charset=utf-8"));
    // The expected value is two quote characters, an empty quoted action, and not a header without
    // text.
    QCOMPARE(r.header(QStringLiteral("SOAPAction")), QStringLiteral("\"\""));
    // Looking a header up by name would not reveal that it was sent twice, hence the count.
    QCOMPARE(r.headerCount(QStringLiteral("Content-Type")), 1);
    // UTF-8, no byte-order mark, escaped markup as built.
    QCOMPARE(r.body, request.toUtf8());
    // Not implied by the comparison above: a mark already present in the built text would be on
    // both sides and compare equal.
    QVERIFY(!r.body.startsWith("\xEF\xBB\xBF"));
    // The literal is split before "anha" because a hex escape takes every hex digit that follows,
    // and the "a" would otherwise be read as part of \xA7.
    QVERIFY(r.body.contains("A\xC3\xA7ougue &amp; Mercearia &lt;Irm\xC3\xA3os Pe\xC3\xA7""anha&gt;"));
}

void TestXmlExchange::answersReadInTheirEncoding_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("status");
    QTest::newRow("UTF-8 with declaration") << QStringList() << QStringLiteral("0");
    QTest::newRow("ISO-8859-1 declared") << QStringList{QStringLiteral("latin1")} << QStringLiteral("0");
    QTest::newRow("UTF-8 with byte-order mark") << QStringList{QStringLiteral("bom")} << QStringLiteral("0");
    // A 500 carries the bureau's XML and is read like a success.
    QTest::newRow("status 500 with an XML body") << QStringList{QStringLiteral("http500")} << QStringLiteral("0");
    // The text after "status9=" is expected back in MENSAGEM-RESPOSTA, so the refusal must reach
    // the caller as data and raise nothing.
    QTest::newRow("bureau's error status is an answer, not a failure")
        << QStringList{QStringLiteral("status9=SENHA BLOQUEADA POR EXCESSO DE TENTATIVAS")} << QStringLiteral("9");
}

void TestXmlExchange::answersReadInTheirEncoding() {
    QFETCH(QStringList, faults);
    QFETCH(QString, status);
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    sandbox.SetFaults(faults);

    const QString answer = Exchange(PersonRequest(), db.alias());
    // The mark has to be gone from the decoded text, not merely tolerated by the XML reader.
    QVERIFY(!answer.startsWith(QChar(0xFEFF)));
    const AnswerIndex index = BuildAnswerIndex(answer);
    QCOMPARE(AnswerValue(index, QStringLiteral("STATUS-RESPOSTA")), status);
    // For a refusal only the status and its message are compared; the personal data below is
    // checked for the other rows.
    if (status == QStringLiteral("9")) {
        QCOMPARE(AnswerValue(index, QStringLiteral("MENSAGEM-RESPOSTA")),
                 QStringLiteral("SENHA BLOQUEADA POR EXCESSO DE TENTATIVAS"));
        return;
    }
    // The accents make this a test of decoding: Ç is the one byte C7 in ISO-8859-1 but C3 87 in
    // UTF-8, so reading with the wrong encoding changes the name.
    QCOMPARE(AnswerValue(index, QStringLiteral("NOME"), QStringLiteral("CADASTRO-BASICO")), kMaria);
    QCOMPARE(AnswerValue(index, QStringLiteral("CIDADE"), QStringLiteral("ENDERECO")), QStringLiteral("SÃO PAULO"));
    // The bureau echoes the switches it was sent.
    QCOMPARE(AnswerValue(index, QStringLiteral("S-CADASTRO-BASICO")), QStringLiteral("S"));
}

void TestXmlExchange::failures_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("expected"); // "%1" stands for the address
    // True compares the whole message. False asks for the expected text plus something more, for
    // messages with a detail that is not fixed here.
    QTest::addColumn<bool>("exact");
    QTest::newRow("404") << QStringList{QStringLiteral("http404")} << QStringLiteral("Not Found (404) - '%1'") << true;
    QTest::newRow("text/html") << QStringList{QStringLiteral("html")}
                               << QStringLiteral("Received content of invalid Content-Type setting: text/html - "
                                                 "SOAP expects \"text/xml\"")
                               << true;
    QTest::newRow("text/plain") << QStringList{QStringLiteral("plain")}
                                << QStringLiteral("Received content of invalid Content-Type setting: text/plain - "
                                                  "SOAP expects \"text/xml\"")
                                << true;
    // With both faults active the status must win over the content type, so the operator reads
    // "Not Found" and not a complaint about text/html.
    QTest::newRow("HTML inside a 404 is still the status") << QStringList{QStringLiteral("http404"), QStringLiteral("html")}
                                                            << QStringLiteral("Not Found (404) - '%1'") << true;
    QTest::newRow("malformed XML") << QStringList{QStringLiteral("malformed")} << QStringLiteral("linha") << false;
    // The expected text stops at the opening parenthesis, since the cause that follows it is not
    // pinned down.
    QTest::newRow("closed without an answer")
        << QStringList{QStringLiteral("close")}
        << QStringLiteral("A comunicação com o serviço de consulta XML em '%1' foi interrompida (") << false;
}

void TestXmlExchange::failures() {
    QFETCH(QStringList, faults);
    QFETCH(QString, expected);
    QFETCH(bool, exact);
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    sandbox.SetFaults(faults);
    // The sandbox address is known only at run time, so it is filled in here. Rows without the
    // marker skip arg(), which would print a warning about a missing argument.
    const QString wanted = expected.contains(QStringLiteral("%1")) ? expected.arg(sandbox.xmlAddress()) : expected;

    const QString message = FailureOf(PersonRequest(), db.alias());
    QVERIFY2(!message.isNull(), "the exchange must fail");
    if (exact)
        QCOMPARE(message, wanted);
    else
        QVERIFY2(message.contains(wanted) && message.size() > wanted.size(), qPrintable(message));
    // Shows that the request did reach the sandbox, so the failure is not one of connecting.
    QVERIFY(!sandbox.Requests().isEmpty());
}

// Both sandboxes are written to the same database in turn. An address remembered from the first
// call would give counts of 2 and 0 instead of 1 and 1.
void TestXmlExchange::addressReadOnEveryCall() {
    TestDb db;
    BureauSandbox first;
    BureauSandbox second;
    first.PointXmlAddress(db);
    Exchange(PersonRequest(), db.alias());
    second.PointXmlAddress(db);
    Exchange(PersonRequest(), db.alias());
    QCOMPARE(first.Requests().size(), 1);
    QCOMPARE(second.Requests().size(), 1);
}

// Goes through three states of setting 1077: removed, pointing to a closed port, and holding an
// address without a scheme. Each must produce a message that names the setting or quotes the
// address.
void TestXmlExchange::addressMissingOrUnreachable() {
    TestDb db;
    RemoveConfig(db, 1077);
    const QString missing = FailureOf(PersonRequest(), db.alias());
    QCOMPARE(missing, QStringLiteral("A consulta não foi enviada. Avise o suporte: endereço da consulta XML "
                                     "(configuração 1077) vazio."));

    // A port nobody listens on: take a free one and let it go again.
    quint16 port = 0;
    {
        QTcpServer probe;
        // No port is given, so the system picks a free one. The inner scope destroys the probe and
        // closes the port before the address is used.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/spcaxml").arg(port);
    SetConfigText(db, 1077, address);
    const QString refused = FailureOf(PersonRequest(), db.alias());
    QVERIFY2(refused.startsWith(QStringLiteral("Não foi possível conectar ao serviço de consulta XML em '%1' (")
                                    .arg(address)),
             qPrintable(refused));
    // The cause, then what to do.
    QVERIFY2(refused.contains(QStringLiteral("Verifique a conexão com a internet")), qPrintable(refused));

    SetConfigText(db, 1077, QStringLiteral("127.0.0.1/spcaxml"));
    const QString noScheme = FailureOf(PersonRequest(), db.alias());
    QVERIFY2(noScheme.contains(QStringLiteral("'127.0.0.1/spcaxml'")), qPrintable(noScheme));
}

void TestXmlExchange::silentBureauEndsWithinTheBound() {
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    sandbox.SetFaults({QStringLiteral("slow=5")});
    {
        // The short limits live only in this block, so the exchange after it runs without them.
        // The fault is slow enough to outlast the 400.
        const ScopedXmlTimeouts shortWaits({5000, 400});
        const QString message = FailureOf(PersonRequest(), db.alias());
        QVERIFY2(message.contains(QStringLiteral("não respondeu")) && message.contains(sandbox.xmlAddress()),
                 qPrintable(message));
    }

    // The next consultation is not disturbed by the abandoned one.
    sandbox.SetFaults();
    QVERIFY(Exchange(PersonRequest(), db.alias()).contains(kMaria));
}

// A small limit through the setting: an answer longer than it never fills the module's memory, whether
// it says its length, comes in pieces or never ends; one that fits it passes whole.
void TestXmlExchange::answerPastTheSizeLimitIsStopped_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("refusal"); // empty: the answer is taken
    QTest::addColumn<bool>("secretsInAddress");
    const QString big = QStringLiteral("big=%1");
    // 1 << 20 is 1048576 bytes, precisely the 1 MB limit set by the test. The limit is inclusive:
    // this size passes and 1048577, in a later row, is refused.
    QTest::newRow("exactly the limit") << QStringList{big.arg(1 << 20)} << QString() << false;
    QTest::newRow("exactly the limit, in pieces")
        << QStringList{big.arg(1 << 20), QStringLiteral("no-length")} << QString() << false;
    // An announced length lets the refusal state the size: 3 << 20 bytes is shown as 3,0 MB.
    // Without a length the total is unknown, and the other text says only that the limit was
    // passed.
    const QString announced = QStringLiteral("tem 3,0 MB, mais do que os 1 MB");
    const QString streamed = QStringLiteral("passou de 1 MB, o máximo");
    QTest::newRow("announced over the limit") << QStringList{big.arg(3 << 20)} << announced << false;
    QTest::newRow("one byte over, in pieces")
        << QStringList{big.arg((1 << 20) + 1), QStringLiteral("no-length")} << streamed << false;
    QTest::newRow("never ends") << QStringList{QStringLiteral("endless")} << streamed << false;
    QTest::newRow("never ends, password in the address") << QStringList{QStringLiteral("endless")} << streamed << true;
}

void TestXmlExchange::answerPastTheSizeLimitIsStopped() {
    QFETCH(QStringList, faults);
    QFETCH(QString, refusal);
    QFETCH(bool, secretsInAddress);
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    const QString plain = sandbox.xmlAddress();
    // Adds a user with password before the host and a password in the query, the two places the
    // message must mask. The copy matters because replace() changes the string it is called on,
    // and plain is needed again below.
    if (secretsInAddress)
        SetConfigText(db, 1077, QString(plain).replace(QStringLiteral("://"), QStringLiteral("://scpc:segredo@")) +
                                    QStringLiteral("?senha=segredo"));
    sandbox.SetFaults(faults);
    // Has to be in place before the exchange, and stays so until the function ends, so the
    // ordinary exchange at the end runs under the same limit.
    const ScopedEnvironment smallLimit(kXmlAnswerLimitVariable, "1");

    if (refusal.isEmpty()) {
        const QString answer = Exchange(PersonRequest(), db.alias());
        // Measured in UTF-8 bytes, since accented letters take two bytes and the character count
        // would come out lower.
        QCOMPARE(answer.toUtf8().size(), 1 << 20);
        QCOMPARE(AnswerValue(BuildAnswerIndex(answer), QStringLiteral("NOME"), QStringLiteral("CADASTRO-BASICO")),
                 kMaria);
        return;
    }
    const QString message = FailureOf(PersonRequest(), db.alias());
    // The address as it may be shown: what it holds of user and query masked.
    const QString shown = secretsInAddress
                              ? QString(plain).replace(QStringLiteral("://"), QStringLiteral("://***@")) +
                                    QStringLiteral("?***")
                              : plain;
    // Both values go in through one arg() call, so a percent sign inside the address cannot be
    // taken for the second marker.
    QVERIFY2(message.startsWith(QStringLiteral("A resposta do serviço de consulta XML em '%1' %2 que o módulo aceita, e "
                                               "a consulta foi interrompida.")
                                    .arg(shown, refusal)),
             qPrintable(message));
    // The comparison above covers only the start of the message; this one searches the rest for
    // the password as well.
    QVERIFY2(!message.contains(QStringLiteral("segredo")), qPrintable(message));

    // The stopped exchange leaves nothing behind for the next one.
    sandbox.SetFaults();
    QVERIFY(Exchange(PersonRequest(), db.alias()).contains(kMaria));
}

void TestXmlExchange::hostileDocumentTypes() {
    TestDb db;
    // Starts the sandbox with the answers kept in the fixtures directory, which the codes 900 and
    // 901 below rely on.
    BureauSandbox sandbox({QStringLiteral("--answers"), SourceDir() + QStringLiteral("/tests/fixtures/sandbox")});
    sandbox.PointXmlAddress(db);

    // Nested entities that would grow to gigabytes: refused, not expanded.
    const QString bomb = FailureOf(CompanyRequest(QStringLiteral("900")), db.alias());
    QVERIFY2(!bomb.isNull(), "an entity expansion bomb must be refused");

    // An external entity is never fetched: whatever the answer becomes, the file's text is not in it.
    try {
        // Either outcome is accepted, an answer or an error, as long as the text is absent. The
        // index is searched apart from the raw answer because an entity could still be expanded
        // while the XML is being read, and the error message because it might quote the content.
        const QString answer = Exchange(CompanyRequest(QStringLiteral("901")), db.alias());
        QVERIFY2(!answer.contains(QStringLiteral("root:")), qPrintable(answer));
        QVERIFY(!BuildAnswerIndex(answer).Entries().join(u'\n').contains(QStringLiteral("root:")));
    } catch (const ScpcError& e) {
        QVERIFY(!e.message().contains(QStringLiteral("root:")));
    }
}

void TestXmlExchange::quittingEndsTheExchange_data() {
    QTest::addColumn<int>("quitAfterMs"); // -1: before the exchange starts

    QTest::newRow("quitting before the exchange") << -1;
    QTest::newRow("quitting while the answer is awaited") << 300;
}

void TestXmlExchange::quittingEndsTheExchange() {
    QFETCH(int, quitAfterMs);
    TestDb db;
    BureauSandbox sandbox;
    sandbox.PointXmlAddress(db);
    // A silent bureau, and limits long enough that only the quitting can end the wait in time.
    sandbox.SetFaults({QStringLiteral("slow=15")});
    const ScopedXmlTimeouts limits({20000, 20000});

    QString message;
    QElapsedTimer elapsed;
    {
        // The block ends the quitting state before the results are compared, so later exchanges do
        // not start in an application that is closing. With -1 the state already holds when
        // FailureOf is called.
        const test::ApplicationQuitting quitting(quitAfterMs);
        elapsed.start();
        message = FailureOf(PersonRequest(), db.alias());
    }
    QCOMPARE(message, QStringLiteral("A consulta ao serviço XML em '%1' foi interrompida: o módulo está sendo encerrado.")
                          .arg(sandbox.xmlAddress()));
    // Ten seconds is half of the 20000 limits, so an exchange that ignored the quitting and waited
    // for a limit would fail here even with the right message.
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
}

// Provides an application object without a GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestXmlExchange)
#include "tst_xmlexchange.moc"
