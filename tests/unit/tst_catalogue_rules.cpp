// What the catalogue window writes and when: tariff texts, the change test, the default walk and codes.
#include "controller/ScpcError.h"
#include "workflow/CatalogueRules.h"

#include <QTest>

using namespace scpc;

// The plan table below holds whole lists of rows in a column, and QTest moves column values
// through the metatype system. The macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(QList<scpc::QueryType>)

namespace {
// Tests of the default mark leave the three tariffs at 0; tests of the tariffs pass the stored
// amounts they compare with.
QueryType Row(const QString& code, bool padrao, double tarifa = 0, double adicional = 0, double score = 0) {
    QueryType row;
    row.str_codigo_scpc = code;
    row.str_padrao = padrao;
    row.n_tarifa = tarifa;
    row.n_tarifa_adicional = adicional;
    row.n_tarifa_score = score;
    return row;
}

// Turns a plan into one text such as "100=N 205=S", so a single comparison covers the codes, the
// values, the number of writes and their order. An empty plan becomes an empty text.
QString Describe(const QList<DefaultWrite>& plan) {
    QStringList steps;
    for (const DefaultWrite& write : plan)
        steps << write.code + u'=' + write.value;
    return steps.join(u' ');
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. QFETCH and QTEST find columns by name, so a renamed column must be changed in both.
class TestCatalogueRules : public QObject {
    Q_OBJECT
private slots:
    void parseTariff_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("as shown") << "4,90" << true << 4.9;
        QTest::newRow("shown, a thousand and more") << "1500,00" << true << 1500.0;
        QTest::newRow("as the mask writes it") << "1.500,00" << true << 1500.0;
        QTest::newRow("millions from the mask") << "1.234.567,89" << true << 1234567.89;
        QTest::newRow("whole number") << "12" << true << 12.0;
        // Reading and judging are separate steps: ParseTariff returns -1.0 here, and it is
        // DecideTariffs that answers Invalid for a negative amount.
        QTest::newRow("negative kept for refusal") << "-1,00" << true << -1.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // A point may only set off groups of three digits. Skipped as a mere separator it would
        // turn 4.90 into 490, so the text is refused.
        QTest::newRow("point as decimal") << "4.90" << false << 0.0;
        QTest::newRow("broken group") << "1.50,00" << false << 0.0;
        QTest::newRow("other locale") << "1,500.00" << false << 0.0;
        QTest::newRow("currency symbol") << "R$ 5,00" << false << 0.0;
    }
    void parseTariff() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        if (valid) {
            QTEST(ParseTariff(text), "value");
            return;
        }
        // The exception is caught by hand because its message is checked too. For the empty row
        // the message must still hold a pair of quotes with nothing between them.
        try {
            ParseTariff(text);
            QFAIL("a text that is no number was taken");
        } catch (const ScpcError& error) {
            // The operator must see which text was refused.
            QVERIFY2(error.message().contains(u'"' + text + u'"'), qPrintable(error.message()));
        }
    }

    // The rows are judged against the same stored tariffs: 4.90, 0.00 and 2.00. The kind travels
    // as an int, which QTest can hold and print without a metatype for the enum.
    void decideTariffs_data() {
        QTest::addColumn<QString>("t1");
        QTest::addColumn<QString>("t2");
        QTest::addColumn<QString>("t3");
        QTest::addColumn<int>("kind");
        QTest::newRow("same as stored") << "4,90"
                                        << "0,00"
                                        << "2,00" << int(TariffDecision::Kind::Unchanged);
        // "2" and "2,00" are the same amount, so the comparison has to work on values and not on
        // the typed text.
        QTest::newRow("same in the mask's form") << "4,90"
                                                 << "0,00"
                                                 << "2" << int(TariffDecision::Kind::Unchanged);
        QTest::newRow("one cent more") << "4,91"
                                       << "0,00"
                                       << "2,00" << int(TariffDecision::Kind::Write);
        QTest::newRow("only the score tariff") << "4,90"
                                               << "0,00"
                                               << "2,50" << int(TariffDecision::Kind::Write);
        QTest::newRow("a thousand and more") << "1.500,00"
                                             << "0,00"
                                             << "2,00" << int(TariffDecision::Kind::Write);
        QTest::newRow("negative") << "4,90"
                                  << "-0,01"
                                  << "2,00" << int(TariffDecision::Kind::Invalid);
        // This is a well-formed number, so it does not throw as unreadable text would. Its size
        // alone makes the answer Invalid.
        QTest::newRow("beyond the column") << "99.999.999.999.999,00"
                                           << "0,00"
                                           << "2,00" << int(TariffDecision::Kind::Invalid);
    }
    void decideTariffs() {
        QFETCH(QString, t1);
        QFETCH(QString, t2);
        QFETCH(QString, t3);
        QFETCH(int, kind);
        // 4.9 as a double is not 490 cents exactly: the comparison must still find it equal.
        const QueryType row = Row(QStringLiteral("353"), true, 4.9, 0.0, 2.0);
        const TariffDecision decision = DecideTariffs(row, {t1, t2, t3});
        QCOMPARE(int(decision.kind), kind);
        if (decision.kind == TariffDecision::Kind::Write) {
            QCOMPARE(decision.values[0], ParseTariff(t1));
            QCOMPARE(decision.values[2], ParseTariff(t3));
        }
    }

    // The unreadable "x" outweighs the negative "-1,00" after it: the call throws and does not
    // return a decision of kind Invalid.
    void decideTariffsRefusesAnyTextThatIsNoNumber() {
        const QueryType row = Row(QStringLiteral("353"), true, 4.9);
        QVERIFY_THROWS_EXCEPTION(
            ScpcError, DecideTariffs(row, {QStringLiteral("4,90"), QStringLiteral("x"), QStringLiteral("-1,00")}));
    }

    // The nearest double to 1.005 lies just below the half cent, so multiplying by 100 and
    // rounding would give 1.00. The rule must round the amount as typed, which gives 1.01.
    void decideTariffsKeepsCents() {
        const TariffDecision decision = DecideTariffs(
            Row(QStringLiteral("353"), true), {QStringLiteral("1,005"), QStringLiteral("0"), QStringLiteral("0")});
        QCOMPARE(decision.values[0], 1.01);
    }

    void planDefaultChange_data() {
        QTest::addColumn<QList<QueryType>>("rows");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("plan");
        const QList<QueryType> aDefault{Row("100", true), Row("205", false), Row("222", false)};
        // LastDefaultCode picks 205 here, the last marked row. A click on 100 must therefore clear
        // 205 and write S for 100, although 100 is marked already.
        const QList<QueryType> twoDefaults{Row("100", true), Row("205", true), Row("222", false)};
        const QList<QueryType> none{Row("100", false), Row("205", false)};
        // The old default is cleared before the new one is set, and the expected text fixes that
        // order.
        QTest::newRow("A to B") << aDefault << "205" << false << "100=N 205=S";
        QTest::newRow("the default again") << aDefault << "100" << true << "";
        // With no earlier default there is nothing to clear, so the plan is the single S write.
        QTest::newRow("no default yet") << none << "205" << false << "205=S";
        // The later "S" row is the default; the earlier one is an ordinary row to the operator.
        QTest::newRow("two marked, the first clicked") << twoDefaults << "100" << true << "205=N 100=S";
        QTest::newRow("two marked, the default clicked") << twoDefaults << "205" << true << "";
    }
    void planDefaultChange() {
        QFETCH(QList<QueryType>, rows);
        QFETCH(QString, clicked);
        QFETCH(bool, ticked);
        const QueryTypeList list(rows);
        QTEST(Describe(PlanDefaultChange(list, clicked, LastDefaultCode(list), ticked)), "plan");
    }

    void writableCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("number"); // -1: not writable
        QTest::newRow("three digits") << "222" << 222;
        QTest::newRow("leading zero") << "090" << 90;
        // As a number a code loses its leading zeros, so "22" and "022" would both become 22. Only
        // the form with exactly three digits can be told apart.
        QTest::newRow("two digits would reach 022") << "22" << -1;
        QTest::newRow("letters") << "A1B" << -1;
        QTest::newRow("blank inside") << "2 2" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void writableCode() {
        QFETCH(QString, code);
        QFETCH(int, number);
        // An empty optional becomes -1, which cannot collide with a real result because three
        // digits give 0 to 999.
        QCOMPARE(WritableCode(code).value_or(-1), number);
    }
};

QTEST_APPLESS_MAIN(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
