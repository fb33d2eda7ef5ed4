// The host's consultation row (write, processed mark), stored consultations and the customer lookup.
#include "dao/DAO.Records.h"
#include "harness/TestDb.h"

#include <QTest>

using namespace scpc;
using namespace scpc::harness;

namespace {

using TextField = QString ConsultationRecord::*;

// Ties a database column to the record member that fills it, so one loop can set a member and
// check the column it should have reached.
struct Column {
    const char* name;
    TextField field;
};

// The table drives both the filling of test records and the checks by column, so a text column
// left out here is not checked by those loops. N_CAD_TARIFA is a number and is therefore set and
// compared on its own.
const Column kTextColumns[] = {
    {"STR_CAD_CODSCPC", &ConsultationRecord::str_cad_codscpc},
    {"STR_DEFINICAO", &ConsultationRecord::str_definicao},
    {"STR_CAD_CLIENTE", &ConsultationRecord::str_cad_cliente},
    {"STR_CAD_NOME", &ConsultationRecord::str_cad_nome},
    {"STR_CAD_CNPJ", &ConsultationRecord::str_cad_cnpj},
    {"STR_CAD_CPF", &ConsultationRecord::str_cad_cpf},
    {"STR_CAD_RG", &ConsultationRecord::str_cad_rg},
    {"STR_CAD_CODIGO", &ConsultationRecord::str_cad_codigo},
    {"STR_CAD_CONJUGE", &ConsultationRecord::str_cad_conjuge},
    {"STR_CAD_MAE", &ConsultationRecord::str_cad_mae},
    {"STR_CAD_ENDERECO", &ConsultationRecord::str_cad_endereco},
    {"STR_CAD_BAIRRO", &ConsultationRecord::str_cad_bairro},
    {"STR_CAD_CIDADE", &ConsultationRecord::str_cad_cidade},
    {"STR_CAD_FONE1", &ConsultationRecord::str_cad_fone1},
    {"STR_CAD_FONE2", &ConsultationRecord::str_cad_fone2},
    {"STR_CAD_INSCRESTADUAL", &ConsultationRecord::str_cad_inscrestadual},
    {"STR_CAD_FANTASIA", &ConsultationRecord::str_cad_fantasia},
    {"STR_CAD_CEP", &ConsultationRecord::str_cad_cep},
    {"STR_CAD_NUMERO", &ConsultationRecord::str_cad_numero},
    {"STR_CAD_COMPLEMENTO", &ConsultationRecord::str_cad_complemento},
    {"STR_CAD_CNAE", &ConsultationRecord::str_cad_cnae},
    {"STR_CAD_INI_ATIVIDADES", &ConsultationRecord::str_cad_ini_atividades},
    {"STR_CAD_NASCIMENTO", &ConsultationRecord::str_cad_nascimento},
    {"M_STRINGDEDADOS", &ConsultationRecord::m_stringdedados},
    {"M_STRINGDEDADOS_INPUT", &ConsultationRecord::m_stringdedados_Input},
    {"STR_FISICO_JURIDICO", &ConsultationRecord::STR_FISICO_JURIDICO},
    {"STR_CONSTAMRESTRICOES", &ConsultationRecord::str_constamrestricoes},
};

// Every text column gets a value of its own (short enough for the narrowest column).
ConsultationRecord distinctRecord(const QString& tag) {
    // The loop numbers the values in table order, "A0", "A1", "A2" and so on, so two columns
    // swapped in the write show up as a difference. Another tag gives another set of values for
    // the same row.
    ConsultationRecord record;
    int i = 0;
    for (const auto& c : kTextColumns)
        record.*c.field = tag + QString::number(i++);
    // These lines replace values the loop has just set, so they must come after it. Each leaves a
    // single character where the loop's tag and number would take at least two.
    record.str_definicao = tag.left(1);
    record.str_cad_cliente = QStringLiteral("I");
    // The kind changes with the tag, "F" for A and "J" otherwise, so a second write is visible in
    // this column too.
    record.STR_FISICO_JURIDICO = tag == QStringLiteral("A") ? QStringLiteral("F") : QStringLiteral("J");
    record.str_constamrestricoes = QStringLiteral("9");
    record.n_cad_tarifa = 6.9;
    return record;
}

// A column name cannot be bound as a query parameter, so it is put into the statement's text. Row
// 1 is the default because the tests here write to it.
QVariant rowValue(const TestDb& db, const char* column, int id = 1) {
    return db.scalar(QStringLiteral("select %1 from TBL_RETORNOCONSULTASSERASA where N_ID_CONSULTA = %2")
                         .arg(QLatin1String(column))
                         .arg(id));
}

// A blob may arrive as bytes, which are decoded as UTF-8, while the other types convert directly.
// A NULL becomes an empty text here, so a check for NULL has to use rowValue.
QString rowText(const TestDb& db, const char* column) {
    const QVariant v = rowValue(db, column);
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

} // namespace

// Each slot builds its own TestDb and hands the alias to the function under test, then reads the
// result back with SQL. A slot may therefore change or overwrite rows without regard to the
// others.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void writeFillsEveryColumnAndTheLastWriteWins() {
        TestDb db;
        WriteConsultationRecord(distinctRecord(QStringLiteral("A")), 1, db.alias());
        const ConsultationRecord second = distinctRecord(QStringLiteral("B"));
        // The second write goes to the same row with other values. A column that the statement
        // missed would still hold its "A" value or NULL and differ from the "B" record below.
        WriteConsultationRecord(second, 1, db.alias());

        for (const auto& c : kTextColumns)
            QCOMPARE(rowText(db, c.name), second.*c.field);
        QCOMPARE(rowValue(db, "N_CAD_TARIFA").toDouble(), 6.9);
        // Writing the answer does not mark the row as processed. That is left to MarkProcessed, so
        // the flag must still be "N" after two writes.
        QCOMPARE(rowText(db, "STR_PROCESSADO"), QStringLiteral("N"));
    }

    // The texts mix accented letters with an en dash and a euro sign, which lie outside Latin-1
    // but inside Windows-1252, and the blob also carries a line break.
    void portugueseTextIsStoredAsText() {
        TestDb db;
        ConsultationRecord record;
        record.str_cad_nome = QStringLiteral("JOSÉ DA CONCEIÇÃO Ü");
        record.str_cad_endereco = QStringLiteral("Rua Barão, nº 5 – €");
        record.m_stringdedados = QStringLiteral("<NOME>JOSÉ DA CONCEIÇÃO</NOME>\r\n<MAE>ANA LÚCIA</MAE>");
        record.m_stringdedados_Input = QStringLiteral("CSR10C04 Gonçalves");
        WriteConsultationRecord(record, 1, db.alias());

        // Compared inside the database, so a value stored as the wrong bytes cannot hide behind a decode.
        const QString check = QStringLiteral(
            "select count(*) from TBL_RETORNOCONSULTASSERASA where N_ID_CONSULTA = 1 "
            "and STR_CAD_NOME = 'JOSÉ DA CONCEIÇÃO Ü' and STR_CAD_ENDERECO = 'Rua Barão, nº 5 – €' "
            "and cast(M_STRINGDEDADOS as varchar(200)) = '<NOME>JOSÉ DA CONCEIÇÃO</NOME>' || ascii_char(13) || "
            "ascii_char(10) || '<MAE>ANA LÚCIA</MAE>' "
            "and cast(M_STRINGDEDADOS_INPUT as varchar(200)) = 'CSR10C04 Gonçalves' "
            "and char_length(M_STRINGDEDADOS) = 52");
        // All conditions must hold for the same row to give 1. The length of 52 is 30 characters
        // for the NOME element, 2 for the line break and 20 for the MAE element. Counting UTF-8
        // bytes instead would give 56, as four letters take two bytes each.
        QCOMPARE(db.scalar(check).toInt(), 1);
        // The same blob is read back through the driver as well, so the way in and the way out are
        // both covered.
        QCOMPARE(rowText(db, "M_STRINGDEDADOS"), record.m_stringdedados);
        // Empty values are written as empty texts.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_RETORNOCONSULTASSERASA where "
                                          "STR_DEFINICAO = '' and STR_CAD_CPF = ''"))
                     .toInt(),
                 1);
    }

    // Whatever the bureau sends, the row takes it: a value is cut to its column's size (read from the
    // database's own schema, not from the module) and characters the WIN1252 columns cannot hold become
    // "?". Before, one such value made the decision impossible to save.
    void everyColumnTakesHostileValues_data() {
        QTest::addColumn<QString>("value");   // repeated to fill the column
        QTest::addColumn<QString>("stored");  // what one repetition becomes
        QTest::addColumn<int>("over");        // characters beyond the column's size
        // Fills the column exactly, with a letter that takes two bytes in UTF-8. A limit counted
        // in such bytes would cut the text too early.
        QTest::newRow("at the size") << QStringLiteral("Ç") << QStringLiteral("Ç") << 0;
        QTest::newRow("over the size") << QStringLiteral("A") << QStringLiteral("A") << 120;
        QTest::newRow("cyrillic") << QStringLiteral("Ж") << QStringLiteral("?") << 3;
        // A QString holds this character as two UTF-16 units, yet only one "?" may be stored for
        // it. Replacing unit by unit would double the marks, and cutting by units before the
        // replacement would leave the column half full.
        QTest::newRow("emoji, one ? per character") << QStringLiteral("\U0001F600") << QStringLiteral("?") << 3;
        // These are two separate characters, so one repetition becomes two marks. That is why the
        // number of repetitions is worked out from the stored text.
        QTest::newRow("right-to-left marks") << QStringLiteral("\u202E\u200F") << QStringLiteral("??") << 0;
        QTest::newRow("C1 control") << QStringLiteral("\u0085") << QStringLiteral("?") << 1;
        // The euro sign has a place of its own in WIN1252 and must survive, unlike the C1 control
        // in the row above, which the code page cannot hold.
        QTest::newRow("code page's own 0x80-0x9F") << QStringLiteral("€") << QStringLiteral("€") << 2;
    }
    void everyColumnTakesHostileValues() {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(int, over);
        TestDb db;
        for (const auto& c : kTextColumns) {
            // A column's length is kept with its field definition, which rdb$field_source points
            // to. Where no character length is recorded, as for a blob, coalesce turns the NULL
            // into 0.
            const int size = db.scalar(QStringLiteral("select coalesce(f.rdb$character_length, 0) from "
                                                      "rdb$relation_fields r join rdb$fields f on f.rdb$field_name = "
                                                      "r.rdb$field_source where r.rdb$relation_name = "
                                                      "'TBL_RETORNOCONSULTASSERASA' and r.rdb$field_name = '%1'")
                                           .arg(QLatin1String(c.name)))
                                 .toInt();
            // Blobs have no size: a long value there must arrive whole.
            const int units = size > 0 ? size : 300;
            const int repeats = (units + over + int(stored.size()) - 1) / int(stored.size());
            // A fresh record for each column leaves the other members at their defaults, so a
            // failure points to the one column being filled.
            ConsultationRecord record;
            record.*c.field = value.repeated(repeats);
            // The call must report 1 for every column. Any other result fails before the content
            // is looked at.
            QCOMPARE(WriteConsultationRecord(record, 1, db.alias()), 1);
            const QString expected = stored.repeated(repeats);
            // A sized column keeps the beginning of the text and loses the end. A blob must hold
            // every repetition.
            QCOMPARE(rowText(db, c.name), size > 0 ? expected.left(size) : expected);
        }
    }

    // Id 0 matches no row here. Neither call may insert one for it or fall back on the existing
    // row, and neither may throw.
    void rowTheHostNeverInsertedIsLeftAlone() {
        TestDb db;
        WriteConsultationRecord(distinctRecord(QStringLiteral("A")), 0, db.alias());
        MarkProcessed(0, db.alias());
        // The test database starts with one row, so a count of 2 would mean the write had inserted
        // its own.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_RETORNOCONSULTASSERASA")).toInt(), 1);
        // The name is still NULL, not merely empty, which proves that the record for id 0 did not
        // land in row 1.
        QVERIFY(rowValue(db, "STR_CAD_NOME").isNull());
        QCOMPARE(rowText(db, "STR_PROCESSADO"), QStringLiteral("N"));

        // With a matching id the mark turns from "N" to "S". The name stays NULL, so marking
        // touches no answer column.
        MarkProcessed(1, db.alias());
        QCOMPARE(rowText(db, "STR_PROCESSADO"), QStringLiteral("S"));
        QVERIFY(rowValue(db, "STR_CAD_NOME").isNull());
    }

    // The rows pair persons and companies with both channels, where "S" stands for XML and "N" for
    // the socket. The last one asks for a number that does not exist and expects every text to be
    // empty.
    void storedConsultation_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("viaXml");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("answerPart");

        QTest::newRow("person, XML") << 1 << true << "52998224725"
                                     << "S"
                                     << "222 - Localização e Cadastro"
                                     << "<NOME>JOSÉ DA SILVA CONCEIÇÃO</NOME>";
        QTest::newRow("person, socket") << 2 << true << "12345678909"
                                        << "N"
                                        << "205 - Consulta Básica SCPC"
                                        << "MARIA APARECIDA GONCALVES";
        QTest::newRow("company customer gives the CNPJ")
            << 3 << true << "11222333000181"
            << "S"
            << "621 - Relatório Empresarial Básico"
            << "<DEF-RAZAO-SOCIAL>DISTRIBUIDORA IRMÃOS PEÇANHA LTDA</DEF-RAZAO-SOCIAL>";
        QTest::newRow("company, socket") << 4 << true << "45723174000110"
                                         << "N"
                                         << "310 - Consulta Empresarial SCPC"
                                         << "*** FIM DA CONSULTA ***";
        QTest::newRow("no such consultation") << 99 << false << ""
                                              << ""
                                              << ""
                                              << "";
    }

    void storedConsultation() {
        QFETCH(int, code);
        QFETCH(bool, found);
        QFETCH(QString, document);
        QFETCH(QString, viaXml);
        QFETCH(QString, type);
        QFETCH(QString, answerPart);
        TestDb db;
        const StoredConsultation stored = LoadStoredConsultation(code, db.alias());
        QCOMPARE(stored.Found, found);
        QCOMPARE(stored.CFPCNPJ, document);
        QCOMPARE(stored.str_viaxml, viaXml);
        QCOMPARE(stored.Str_DescricaoCompleta, type);
        // The bureau's code is the first three characters of the full description: "222 -
        // Localização e Cadastro" gives "222". For a missing consultation both are empty.
        QCOMPARE(stored.str_codigo_scpc, type.left(3));
        // Every text contains the empty one, so this check says nothing for the row that is not
        // found. The next line covers it by asking for an empty answer exactly when nothing was
        // found.
        QVERIFY(stored.M_STRINGDEDADOS.contains(answerPart));
        QCOMPARE(stored.M_STRINGDEDADOS.isEmpty(), !found);
        QCOMPARE(stored.m_conteudo_consulta.isEmpty(), !found);
        // The number is echoed only for a consultation that exists. For 99 it must be 0, not the
        // number asked for.
        QCOMPARE(stored.N_CODIGOCONSULTA, found ? code : 0);
    }

    void customerLookup_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("isCpf");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("fields"); // DDD, Fone, CEP, Razao, RG, Nascimento, Email

        // A marker for fields the look-up leaves alone. In the expected lists "antes" means
        // untouched, while "" means the look-up emptied the field.
        const QString before = QStringLiteral("antes");
        QTest::newRow("person") << "52998224725" << true << true << "000101"
                                << QStringList{"19",
                                               "987654321",
                                               "13.015002",
                                               "José da Silva Conceição",
                                               "123456789",
                                               "05/01/1980",
                                               "jose.conceicao@exemplo.com.br"};
        QTest::newRow("person without birth date or e-mail")
            << "11144477735" << true << true << "000103"
            << QStringList{"21", "998761234", "20.071004", "Antônio Carlos Araújo", "4567890", "", ""};
        // For a company, birth date and e-mail left from an earlier customer must go, whereas the
        // RG stays as it was.
        QTest::newRow("company empties birth date and e-mail, keeps RG")
            << "11222333000181" << false << true << "000201"
            << QStringList{"11", "30405060", "04.538133", "Distribuidora Irmãos Peçanha Ltda", before, "", ""};
        QTest::newRow("unknown person changes nothing")
            << "00000000000" << true << false << "" << QStringList(7, before);
        QTest::newRow("unknown company changes nothing")
            << "45723174000111" << false << false << "" << QStringList(7, before);
        // The same digits belong to a known person, so only the isCpf flag can make this look-up
        // fail.
        QTest::newRow("a person's CPF is not looked up as a company")
            << "52998224725" << false << false << "" << QStringList(7, before);
    }

    void customerLookup() {
        QFETCH(QString, document);
        QFETCH(bool, isCpf);
        QFETCH(bool, known);
        QFETCH(QString, code);
        QFETCH(QStringList, fields);
        TestDb db;
        ComplementData data;
        const QString before = QStringLiteral("antes");
        // Every text field starts with the marker, including Banco and Valor, which the look-up
        // must not change for any customer.
        for (QString* f : {&data.DDD, &data.Fone, &data.CEP, &data.Razao, &data.RG, &data.Nascimento, &data.Email,
                           &data.Banco, &data.Valor})
            *f = before;
        // The customer code follows another rule than the fields. When nobody is found the fields
        // keep their content, but this code must be cleared, or the previous customer's code would
        // be used for the new document.
        QString customerCode = QStringLiteral("000999"); // left by an earlier attempt

        QCOMPARE(LookUpCustomer(db.alias(), document, isCpf, data, customerCode), known);

        QCOMPARE(customerCode, code);
        // The order must match the comment on the "fields" column, since the two lists are
        // compared position by position.
        const QStringList actual{data.DDD, data.Fone, data.CEP, data.Razao, data.RG, data.Nascimento, data.Email};
        QCOMPARE(actual, fields);
        QCOMPARE(data.Banco, before);
        QCOMPARE(data.Valor, before);
    }

    // The point goes in after the second character without looking at length or mask: "13015002"
    // becomes "13.015002" and "1" becomes "1.". A NULL counts as empty text, so only the point
    // remains.
    void postcodeGetsItsPointAfterTheSecondCharacter_data() {
        QTest::addColumn<QString>("stored"); // SQL literal
        QTest::addColumn<QString>("cep");
        QTest::newRow("eight digits") << "'13015002'"
                                      << "13.015002";
        QTest::newRow("already masked") << "'13015-002'"
                                        << "13.015-002";
        QTest::newRow("short") << "'1'"
                               << "1.";
        QTest::newRow("null") << "null"
                              << ".";
    }

    void postcodeGetsItsPointAfterTheSecondCharacter() {
        QFETCH(QString, stored);
        QFETCH(QString, cep);
        TestDb db;
        // The value is inserted as an SQL literal that brings its own quotes, so that the last row
        // can store a real NULL. The update hits the customer who is looked up next.
        db.exec(QStringLiteral("update TBL_CLIENTEFISICO set STR_CEP = %1 where STR_CIC = '52998224725'").arg(stored));
        ComplementData data;
        QString customerCode;
        QVERIFY(LookUpCustomer(db.alias(), QStringLiteral("52998224725"), true, data, customerCode));
        QCOMPARE(data.CEP, cep);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
