// The store's catalogue of consultation types: the list of one person kind, its cursor, the default and
// tariff updates, and the choice helpers (chosen item, cheque preselection).
#include "controller/ScpcError.h"
#include "dao/DAO.Catalogue.h"
#include "harness/TestDb.h"

#include <QTest>

using namespace scpc;
using namespace scpc::harness;

namespace {

// Flattens the rows to their codes in list order, so one comparison checks which rows came back,
// how many and in what sequence. It takes the list as const and walks Rows(), which leaves the
// cursor where it was for the checks that follow.
QStringList codes(const QueryTypeList& list) {
    QStringList result;
    for (const auto& row : list.Rows())
        result.append(row.str_codigo_scpc);
    return result;
}

// Pairs a column name with a pointer to the bool member it should fill, so that a loop can write
// the column in SQL and read the member back with row.*member.
struct FlagColumn {
    const char* name;
    bool QueryType::*member;
};

// The position in this table matters: entry i becomes the row with code 900 + i, and the check
// turns the code back into the index. The 25 entries therefore take codes 900 to 924. A new flag
// needs just its pair here, as long as the codes stay three digits long.
const FlagColumn kFlags[] = {
    {"STR_EXIBIR_DADOS_CHEQUE", &QueryType::STR_EXIBIR_DADOS_CHEQUE},
    {"STR_EXIBIR_VALOR", &QueryType::STR_EXIBIR_VALOR},
    {"STR_EXIBIR_CEP", &QueryType::STR_EXIBIR_CEP},
    {"STR_EXIBIR_FONE", &QueryType::STR_EXIBIR_FONE},
    {"STR_EXIBIR_EMAIL", &QueryType::STR_EXIBIR_EMAIL},
    {"STR_EXIBIR_DATA_NASCIMENTO", &QueryType::STR_EXIBIR_DATA_NASCIMENTO},
    {"STR_EXIBIR_RG", &QueryType::STR_EXIBIR_RG},
    {"STR_EXIBIR_RAZAO_SOCIAL", &QueryType::STR_EXIBIR_RAZAO_SOCIAL},
    {"STR_EXIBIR_NOMECLIENTE", &QueryType::STR_EXIBIR_NOMECLIENTE},
    {"STR_EXIBIR_SCORE_0_SEMSCORE", &QueryType::STR_EXIBIR_SCORE_0_SEMSCORE},
    {"STR_EXIBIR_SCORE_1_6MESES", &QueryType::STR_EXIBIR_SCORE_1_6MESES},
    {"STR_EXIBIR_SCORE_1_12MESESCH", &QueryType::STR_EXIBIR_SCORE_1_12MESESCH},
    {"STR_EXIBIR_SCORE_2_18MESES", &QueryType::STR_EXIBIR_SCORE_2_18MESES},
    {"STR_EXIBIR_QUADROSOCIAL", &QueryType::STR_EXIBIR_QUADROSOCIAL},
    {"STR_EXIBIR_QUADROSOCIALRESTR", &QueryType::STR_EXIBIR_QUADROSOCIALRESTR},
    {"STR_EXIBIR_PARTICIPACAO", &QueryType::STR_EXIBIR_PARTICIPACAO},
    {"STR_EXIBIR_PARTICIPACAORESTR", &QueryType::STR_EXIBIR_PARTICIPACAORESTR},
    {"STR_EXIBIR_DECISAO", &QueryType::STR_EXIBIR_DECISAO},
    {"STR_EXIBIR_FATURAMENTOPRESUM", &QueryType::STR_EXIBIR_FATURAMENTOPRESUM},
    {"STR_EXIBIR_LINHADECREDITO", &QueryType::STR_EXIBIR_LINHADECREDITO},
    {"STR_EXIBIR_ANVISA", &QueryType::STR_EXIBIR_ANVISA},
    {"STR_EXIBIR_EMPRESAMESMOEND", &QueryType::STR_EXIBIR_EMPRESAMESMOEND},
    {"STR_EXIBIR_FOLHADECHEQUE", &QueryType::STR_EXIBIR_FOLHADECHEQUE},
    {"STR_VIAXML", &QueryType::str_viaxml},
    {"STR_PADRAO", &QueryType::str_padrao},
};

} // namespace

// Each test function opens a TestDb of its own and changes the seeded rows with plain SQL before
// it reads the list. The order matters because ListQueryTypes returns a detached copy that does
// not follow later changes. Qt runs a function once per row of the slot with the same name plus
// _data.
class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void listOrderAndFilter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("arrange");
        QTest::addColumn<QStringList>("expected");

        // The default, 353, leads although its code is the highest; the other four follow in
        // ascending code order. Later tests rely on these positions, for example index 2 for 101
        // and index 4 for 222.
        QTest::newRow("persons: default first, excluded and unmarked left out")
            << "F" << QStringList{} << QStringList{"353", "100", "101", "205", "222"};
        QTest::newRow("companies") << "J" << QStringList{} << QStringList{"621", "222", "310", "390", "625"};
        // With 205 also made a default, both defaults move to the front and are sorted by code
        // between themselves, so 205 now precedes 353.
        QTest::newRow("two defaults come first in code order")
            << "F" << QStringList{"update TBL_TARIFA_CONSULTA_SCPC set STR_PADRAO = 'S' where STR_CODIGO_SCPC = '205'"}
            << QStringList{"205", "353", "100", "101", "222"};
        // Three values that must not count as a default: 's', 'X' and null. Had one been accepted,
        // its row would have moved to the front; the expected order is the same as with no change
        // at all.
        QTest::newRow("lower-case and odd default flags are no default")
            << "F"
            << QStringList{"update TBL_TARIFA_CONSULTA_SCPC set STR_PADRAO = 's' where STR_CODIGO_SCPC = '222'",
                           "update TBL_TARIFA_CONSULTA_SCPC set STR_PADRAO = 'X' where STR_CODIGO_SCPC = '205' "
                           "and STR_FISICO_JURIDICO = 'F'",
                           "update TBL_TARIFA_CONSULTA_SCPC set STR_PADRAO = null where STR_CODIGO_SCPC = '100'"}
            << QStringList{"353", "100", "101", "205", "222"};
        // Both filters compare exactly. STR_EXCLUIDO 'n' is not 'N', so 100 drops out; STR_MARCADO
        // 's' and null are not 'S', so 101 and 205 drop out. Of the five seeded rows, 353 and 222
        // remain.
        QTest::newRow("excluded other than N, marked other than S")
            << "F"
            << QStringList{"update TBL_TARIFA_CONSULTA_SCPC set STR_EXCLUIDO = 'n' where STR_CODIGO_SCPC = '100'",
                           "update TBL_TARIFA_CONSULTA_SCPC set STR_MARCADO = 's' where STR_CODIGO_SCPC = '101'",
                           "update TBL_TARIFA_CONSULTA_SCPC set STR_MARCADO = null where STR_CODIGO_SCPC = '205'"}
            << QStringList{"353", "222"};
        // Unmarks the rows of both kinds, which gives an empty list and sends the test through its
        // branch for one.
        QTest::newRow("no enabled type") << "F" << QStringList{"update TBL_TARIFA_CONSULTA_SCPC set STR_MARCADO = 'N'"}
                                         << QStringList{};
    }

    void listOrderAndFilter() {
        QFETCH(QString, kind);
        QFETCH(QStringList, arrange);
        QFETCH(QStringList, expected);
        TestDb db;
        for (const auto& sql : arrange)
            db.exec(sql);

        QueryTypeList list = ListQueryTypes(kind, db.alias());

        QCOMPARE(codes(list), expected);
        // The record number is 0 for an empty list too, so it cannot tell whether there is a
        // current row; Eof() does that.
        QCOMPARE(list.RecNo(), 0);
        QCOMPARE(list.Eof(), expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ScpcError, list.Current());
            // An empty list also gives index 0, the same answer as a list without a cheque type. A
            // caller must check that there are items before using the index.
            QCOMPARE(ChequeTypeIndex(list), 0);
        } else {
            QCOMPARE(list.Current().str_codigo_scpc, expected.first());
        }
        for (const auto& row : list.Rows())
            QCOMPARE(row.str_fisico_juridico, kind);
    }

    void rowValuesAreReadByColumn() {
        TestDb db;
        // One row per flag column, each with only that flag set: a column read into the wrong member shows.
        for (int i = 0; i < int(std::size(kFlags)); ++i) {
            // The first arg() fills %1 with the column name and the second fills %2 with the code.
            // For i = 3 this inserts code 903 with STR_EXIBIR_FONE as its one flag.
            db.exec(QStringLiteral("insert into TBL_TARIFA_CONSULTA_SCPC (STR_FISICO_JURIDICO, STR_CODIGO_SCPC, "
                                   "STR_DESCRICAO, %1) values ('J', '%2', 'Teste', 'S')")
                        .arg(QLatin1String(kFlags[i].name))
                        .arg(900 + i));
        }
        const QueryTypeList companies = ListQueryTypes(QStringLiteral("J"), db.alias());
        for (const auto& row : companies.Rows()) {
            const int code = row.str_codigo_scpc.toInt();
            // The seeded company rows have codes below 900 and several flags of their own, so the
            // rule of one flag per row does not hold for them. Rows are recognised by code and not
            // by position, because the one with STR_PADRAO set sorts among the defaults.
            if (code < 900)
                continue;
            // For code 903 the right side is true at i = 3 and false at the other 24 entries, so
            // both a missed flag and one that leaks into another member fail, with the code and
            // the column in the message.
            for (int i = 0; i < int(std::size(kFlags)); ++i)
                QVERIFY2(row.*kFlags[i].member == (code - 900 == i),
                         qPrintable(row.str_codigo_scpc + u' ' + QLatin1String(kFlags[i].name)));
        }

        const QueryTypeList persons = ListQueryTypes(QStringLiteral("F"), db.alias());
        // Row 0 is 353, the default for persons. The rows inserted above are of kind J and do not
        // shift the positions here.
        const QueryType& score = persons.Row(0);
        QCOMPARE(score.str_descricao, QStringLiteral("Score Boa Vista Pessoa Física"));
        QCOMPARE(score.Str_DescricaoCompleta, QStringLiteral("353 - Score Boa Vista Pessoa Física"));
        QVERIFY(score.m_conteudo_consulta.startsWith(QStringLiteral("Consulta de crédito com Score")));
        QVERIFY(score.m_conteudo_consulta.contains(QStringLiteral("inadimplência (06, 12 ou 18 meses).")));
        QCOMPARE(score.n_tarifa, 4.90);
        QCOMPARE(score.n_tarifa_adicional, 0.0);
        QCOMPARE(score.n_tarifa_score, 2.00);
        QVERIFY(score.str_viaxml && score.str_padrao && score.STR_EXIBIR_CEP && !score.STR_EXIBIR_DADOS_CHEQUE);
        // Row 2 is code 101, from the order 353, 100, 101. Its additional tariff is not zero,
        // unlike that of row 0, so a column that is not read at all shows here.
        QCOMPARE(persons.Row(2).n_tarifa_adicional, 0.50);
    }

    void flagValuesOtherThanUpperSAreNo_data() {
        // The quotes are part of the value, which lets the last row pass a bare null through the
        // same statement.
        QTest::addColumn<QString>("value"); // SQL literal
        QTest::addColumn<bool>("yes");
        QTest::newRow("S") << "'S'" << true;
        QTest::newRow("s") << "'s'" << false;
        QTest::newRow("N") << "'N'" << false;
        QTest::newRow("empty") << "''" << false;
        QTest::newRow("null") << "null" << false;
    }

    void flagValuesOtherThanUpperSAreNo() {
        QFETCH(QString, value);
        QFETCH(bool, yes);
        TestDb db;
        // One arg() replaces both occurrences of %1, so the two flags get the same value and a
        // single expected result serves for both.
        db.exec(QStringLiteral("update TBL_TARIFA_CONSULTA_SCPC set STR_EXIBIR_DADOS_CHEQUE = %1, STR_VIAXML = %1 "
                               "where STR_FISICO_JURIDICO = 'F' and STR_CODIGO_SCPC = '205'")
                    .arg(value));
        QueryTypeList list = ListQueryTypes(QStringLiteral("F"), db.alias());
        QVERIFY(list.Locate(QStringLiteral("205")));
        QCOMPARE(list.Current().STR_EXIBIR_DADOS_CHEQUE, yes);
        QCOMPARE(list.Current().str_viaxml, yes);
    }

    void updatesTouchOnlyTheirRow() {
        TestDb db;
        // Read before the updates on purpose: the end of the test compares this old copy with what
        // the database holds by then.
        QueryTypeList list = ListQueryTypes(QStringLiteral("F"), db.alias());

        SetDefaultQueryType(222, QStringLiteral("F"), QStringLiteral("S"), db.alias());
        SetDefaultQueryType(353, QStringLiteral("F"), QStringLiteral("N"), db.alias());
        // Three different amounts, so that two tariffs written to each other's columns would show.
        SetQueryTypeTariffs(222, QStringLiteral("F"), db.alias(), 7.25, 1.5, 0.35);

        // Reads one column straight from the table, past the list code, so the updates are checked
        // independently of how rows are loaded.
        auto value = [&](const char* column, const char* kind, const char* code) {
            return db.scalar(QStringLiteral("select %1 from TBL_TARIFA_CONSULTA_SCPC where STR_FISICO_JURIDICO = "
                                            "'%2' and STR_CODIGO_SCPC = '%3'")
                                 .arg(QLatin1String(column), QLatin1String(kind), QLatin1String(code)));
        };
        QCOMPARE(value("STR_PADRAO", "F", "222").toString(), QStringLiteral("S"));
        QCOMPARE(value("STR_PADRAO", "F", "353").toString(), QStringLiteral("N"));
        QCOMPARE(value("N_TARIFA", "F", "222").toDouble(), 7.25);
        QCOMPARE(value("N_TARIFA_ADICIONAL", "F", "222").toDouble(), 1.5);
        QCOMPARE(value("N_TARIFA_SCORE", "F", "222").toDouble(), 0.35);
        // The company row with the same code keeps its values.
        QCOMPARE(value("STR_PADRAO", "J", "222").toString(), QStringLiteral("N"));
        QCOMPARE(value("N_TARIFA", "J", "222").toDouble(), 3.80);
        // The two calls moved the default from 353 to 222, so the total stays at 2. An update that
        // ignored the person kind would also have marked company row 222 and made it 3.
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from TBL_TARIFA_CONSULTA_SCPC where STR_PADRAO = 'S'")).toInt(),
            2); // 222 (F) and 621 (J)

        // A code with a leading zero reaches its row.
        SetQueryTypeTariffs(90, QStringLiteral("F"), db.alias(), 1.05, 0, 0);
        // The code is passed as the number 90 but stored as the text '090', so the update has to
        // match it in its three-digit form.
        QCOMPARE(value("N_TARIFA", "F", "090").toDouble(), 1.05);
        // No such row: nothing changes, nothing is reported.
        SetDefaultQueryType(777, QStringLiteral("F"), QStringLiteral("S"), db.alias());

        // The list read before is detached: its values stay as read and can be edited in place.
        QVERIFY(list.Locate(QStringLiteral("222")));
        QCOMPARE(list.Current().n_tarifa, 3.50);
        list.Current().str_padrao = true;
        list.Current().n_tarifa = 7.25;
        // 222 is the fifth of 353, 100, 101, 205, 222, hence index 4. Seeing the new value here
        // shows that Current() hands out the row inside the list and not a copy.
        QCOMPARE(list.Row(4).n_tarifa, 7.25);

        const QueryTypeList reloaded = ListQueryTypes(QStringLiteral("F"), db.alias());
        // 222 is now the one default and leads; 353 has lost the flag and falls to the end in code
        // order.
        QCOMPARE(codes(reloaded), (QStringList{"222", "100", "101", "205", "353"}));
    }

    void chosenItemMovesTheCursor() {
        TestDb db;
        db.exec(QStringLiteral("insert into TBL_TARIFA_CONSULTA_SCPC (STR_FISICO_JURIDICO, STR_CODIGO_SCPC, "
                               "STR_DESCRICAO, M_CONTEUDO_CONSULTA) values ('F', '223', 'Localização e Cadastro', "
                               "'Outra especificação')"));
        QueryTypeList list = ListQueryTypes(QStringLiteral("F"), db.alias());
        const QStringList items = QueryTypeItems(list);
        // The five seeded types plus 223, which is no default and has the highest code after 222
        // among the non-defaults, so it comes last at index 5.
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.at(0), QStringLiteral("353 - Score Boa Vista Pessoa Física"));
        QCOMPARE(items.at(5), QStringLiteral("223 - Localização e Cadastro"));

        // Same description, told apart by the code at the start of the item.
        QCOMPARE(LocateChosenType(list, items.at(5)).value_or(QString()), QStringLiteral("Outra especificação"));
        QCOMPARE(list.RecNo(), 5);
        QVERIFY(LocateChosenType(list, items.at(4))->startsWith(QStringLiteral("Cadastro básico")));
        QCOMPARE(list.Current().str_codigo_scpc, QStringLiteral("222"));

        // A code not in the list leaves the cursor past the end: there is no current type.
        QVERIFY(!LocateChosenType(list, QStringLiteral("999 - Outra")).has_value());
        QVERIFY(list.Eof());
        QVERIFY_THROWS_EXCEPTION(ScpcError, list.Current());
        // The failed search does not spoil the list: moving to a valid index makes a row current
        // again.
        list.MoveTo(1);
        QCOMPARE(list.Current().str_codigo_scpc, QStringLiteral("100"));
    }

    void chequePreselection_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");

        // 100 "Cheque Sustado..." has the flag but mixed case: skipped.
        QTest::newRow("persons") << "F"
                                 << "" << 2 << "101";
        // In company order 621, 222, 310, 390, 625 the cheque type 390 is at index 3.
        QTest::newRow("companies") << "J"
                                   << "" << 3 << "390";
        QTest::newRow("upper-case CHEQUE without the flag is skipped")
            << "F"
            << "update TBL_TARIFA_CONSULTA_SCPC set STR_EXIBIR_DADOS_CHEQUE = 'N', STR_DESCRICAO = 'CHEQUE' "
               "where STR_CODIGO_SCPC = '100'"
            << 2 << "101";
        // With 's' the flag of 101 reads as no, and 100 is still skipped for its mixed-case
        // description. Nothing qualifies, so the result is index 0, the default 353.
        QTest::newRow("no cheque type keeps the first item")
            << "F"
            << "update TBL_TARIFA_CONSULTA_SCPC set STR_EXIBIR_DADOS_CHEQUE = 's' where STR_CODIGO_SCPC = '101'" << 0
            << "353";
    }

    void chequePreselection() {
        QFETCH(QString, kind);
        QFETCH(QString, arrange);
        QFETCH(int, index);
        QFETCH(QString, code);
        TestDb db;
        if (!arrange.isEmpty())
            db.exec(arrange);
        QueryTypeList list = ListQueryTypes(kind, db.alias());
        const int chosen = ChequeTypeIndex(list);
        QCOMPARE(chosen, index);
        // Uses the index on the item texts and then finds the row again from the text. This works
        // as long as items and rows share one order, and it ties the three helpers together.
        QVERIFY(LocateChosenType(list, QueryTypeItems(list).at(chosen)).has_value());
        QCOMPARE(list.Current().str_codigo_scpc, code);
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc include below belongs
// to it, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
