#include "controller/ScpcError.h"
#include "scpc/socket/SocketLineReader.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scpc;

namespace {

QStringList readAll(CrLineReader& reader, const QList<QByteArray>& chunks) {
    QStringList lines;
    for (const QByteArray& chunk : chunks) {
        reader.Append(chunk);
        while (const auto line = reader.TakeLine())
            lines << *line;
    }
    return lines;
}

} // namespace

class TestSocketLineReader : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void lengthLimit_data();
    void lengthLimit();
    void anySplitGivesTheSameLines();
    void requestIsAsciiOneBytePerCharacter();
};

void TestSocketLineReader::lines_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("pending");

    QTest::newRow("LF after CR opens the next line") << QList<QByteArray>{"ABC\r\nDEF\r"}
                                                     << QStringList{"ABC", "\nDEF"} << 0;
    QTest::newRow("LF alone ends nothing") << QList<QByteArray>{"A\nB\r"} << QStringList{"A\nB"} << 0;
    QTest::newRow("pieces of any size") << QList<QByteArray>{"AB", "C", "\r", "\nD", "\r"}
                                        << QStringList{"ABC", "\nD"} << 0;
    QTest::newRow("empty lines") << QList<QByteArray>{"\r\r"} << QStringList{"", ""} << 0;
    QTest::newRow("NUL kept") << QList<QByteArray>{QByteArray("A\0B\r", 4)} << QStringList{QString::fromLatin1("A\0B", 3)} << 0;
    QTest::newRow("bytes above 127") << QList<QByteArray>{"\xC9" "A\xFF\r"} << QStringList{"\uFFFDA\uFFFD"} << 0;
    QTest::newRow("line not finished") << QList<QByteArray>{"OK\rPARTE"} << QStringList{"OK"} << 5;
}

void TestSocketLineReader::lines() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, pending);
    CrLineReader reader;
    QCOMPARE(readAll(reader, chunks), expected);
    QCOMPARE(reader.Pending(), pending);
}

void TestSocketLineReader::lengthLimit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("50000 characters") << QByteArray(50000, 'X') + '\r' << false;
    QTest::newRow("50001 characters") << QByteArray(50001, 'X') + '\r' << true;
    // Refused without waiting for an end that may never come.
    QTest::newRow("50001 without an end yet") << QByteArray(50001, 'X') << true;
    QTest::newRow("50000 without an end yet") << QByteArray(50000, 'X') << false;
}

void TestSocketLineReader::lengthLimit() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    CrLineReader reader;
    reader.Append(bytes);
    try {
        const auto line = reader.TakeLine();
        QVERIFY(!refused);
        if (bytes.endsWith('\r'))
            QCOMPARE(line->size(), bytes.size() - 1);
    } catch (const ScpcError& error) {
        QVERIFY2(refused, qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("50000")));
    }
}

void TestSocketLineReader::anySplitGivesTheSameLines() {
    // Arbitrary byte streams (CR, LF, NUL and high bytes frequent) cut at arbitrary points.
    QRandomGenerator random(20261215);
    const char alphabet[] = {'\r', '\n', '\0', 'A', ' ', '\x80', '\xFF', '9'};
    for (int round = 0; round < 300; ++round) {
        QByteArray stream(random.bounded(0, 400), Qt::Uninitialized);
        for (char& b : stream)
            b = alphabet[random.bounded(int(sizeof alphabet))];
        CrLineReader whole(64);
        CrLineReader pieces(64);
        QStringList expected;
        QString wholeError;
        try {
            expected = readAll(whole, {stream});
        } catch (const ScpcError& e) {
            wholeError = e.message();
        }
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype n = random.bounded(1, 40);
            chunks << stream.mid(at, n);
            at += n;
        }
        QStringList got;
        QString piecesError;
        try {
            got = readAll(pieces, chunks);
        } catch (const ScpcError& e) {
            piecesError = e.message();
        }
        QCOMPARE(piecesError.isEmpty(), wholeError.isEmpty());
        if (wholeError.isEmpty()) {
            QCOMPARE(got, expected);
            QCOMPARE(got.join(u'\r').size() + pieces.Pending(), stream.size() - (got.isEmpty() ? 0 : 1));
        }
    }
}

void TestSocketLineReader::requestIsAsciiOneBytePerCharacter() {
    // A letter with marks goes as its plain letter, so the bureau still reads the name; a character with
    // no plain letter goes as "?". Every character keeps its position, so fields after it do not move.
    QCOMPARE(EncodeSocketText(QStringLiteral("JOSÉ\tÇ~ Luís Antônio Gonçalves, nº 5")),
             QByteArray("JOSE\tC~ Luis Antonio Goncalves, no 5"));
    QCOMPARE(EncodeSocketText(QStringLiteral("A\u20ACB\u00BD\uFB01\u00DF\u0416\U0001F600")), QByteArray("A?B??????"));
    // A line break inside a value (a name pasted into the customer file) would end the request early and
    // leave the rest as a second line for the bureau: it goes as "?" like any other unsendable character.
    QCOMPARE(EncodeSocketText(QStringLiteral("ANA\r\nMARIA\rX\nY")), QByteArray("ANA??MARIA?X?Y"));
}

QTEST_GUILESS_MAIN(TestSocketLineReader)
#include "tst_socketlinereader.moc"
