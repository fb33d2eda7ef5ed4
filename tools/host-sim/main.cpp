// Plays the host store system around one run of the module: prepares the consultation row, starts
// ConsultaSCPC with the seven positional arguments, waits for it to end and prints the row: a short
// summary, or every column when SCPC_DEMO_FULL_ROW=1.
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QSqlField>
#include <QSqlRecord>
#include <QTextStream>
#include <QTimer>
#include <csignal>

using namespace scpc;

namespace {

// QTextStream buffers what it is given, so text written here reaches stdout only on a flush or at
// exit. That matters once the module writes to the same terminal; see the flush in main.
QTextStream out(stdout);
QTextStream err(stderr);

// Looks the computer name up in str_descricao first and inserts only when no row carries it, so
// passing --register-station on every run does not add a second terminal for the same name.
void registerStation(const QString& alias) {
    // The module finds its terminal by the computer name; a demo machine is not registered yet.
    auto connection = TConnection::CreateConnection(alias);
    const QString station = ComputerName();
    const auto rows =
        connection->Select(QStringLiteral("select n_codigoterminal from TBL_CADASTROTERMINAL where str_descricao = :s"),
                           {{QStringLiteral("s"), station}});
    if (!rows.isEmpty())
        return;
    // coalesce covers the empty table, where max() is null: the first terminal gets 0 + 1 = 1, and
    // with 7 as the highest code the next gets 8.
    const auto next =
        connection->Select(QStringLiteral("select coalesce(max(n_codigoterminal), 0) + 1 from TBL_CADASTROTERMINAL"));
    connection->Execute(QStringLiteral("insert into TBL_CADASTROTERMINAL (n_codigoterminal, str_descricao) "
                                       "values (:n, :s)"),
                        {{QStringLiteral("n"), next.first().value(0)}, {QStringLiteral("s"), station}});
}

// Returns the id that ties the run together: main passes it to the module as the sixth argument
// and printRow selects by it afterwards. The row starts with str_processado = 'N', which the
// summary shows as "não".
int prepareRow(const QString& alias, int store, int operatorCode) {
    const int id =
        NextSequentialId(QStringLiteral("tbl_retornoconsultasserasa"), QStringLiteral("n_id_consulta"), alias);
    auto connection = TConnection::CreateConnection(alias);
    connection->Execute(
        QStringLiteral("insert into tbl_retornoconsultasserasa "
                       "(n_id_consulta, str_processado, n_codigoloja, n_codigooperador, dh_inclusao) "
                       "values (:id, 'N', :loja, :operador, current_timestamp)"),
        {{QStringLiteral("id"), id}, {QStringLiteral("loja"), store}, {QStringLiteral("operador"), operatorCode}});
    return id;
}

QString shortened(QString value) {
    // The size is taken before the assignment replaces value, so the note gives the full length: a
    // text of 350 characters becomes its first 200 followed by "… (350 caracteres)".
    if (value.size() > 200)
        value = value.left(200) + QStringLiteral("… (%1 caracteres)").arg(value.size());
    return value;
}

// Every column as "column = value", for whoever wants to see exactly what the host would read.
void printFullRow(const QSqlRecord& row) {
    for (int i = 0; i < row.count(); ++i)
        out << row.fieldName(i).toLower() << " = " << shortened(row.value(i).toString()) << '\n';
}

// What the host does with the row, in a few lines a person reads at a glance.
void printSummary(const QSqlRecord& row) {
    // A null column comes back as an empty string, and trimming lets a code padded with blanks
    // still match the one-letter comparisons below.
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString().trimmed(); };
    const auto line = [](const char* label, const QString& value) {
        // The label is decoded from UTF-8 before padding so that 14 counts letters, not bytes;
        // "decisão:" would otherwise end up one column short. An empty value prints as a dash.
        out << "  " << QString::fromUtf8(label).leftJustified(14) << (value.isEmpty() ? QStringLiteral("—") : value)
            << '\n';
    };
    line("processada:", text("str_processado") == QLatin1String("S") ? QStringLiteral("sim") : QStringLiteral("não"));
    const QString decision = text("str_definicao");
    // Only L and B name a decision; an empty or different value falls through to "nenhuma".
    line("decisão:", decision == QLatin1String("L")   ? QStringLiteral("Crédito Liberado")
                     : decision == QLatin1String("B") ? QStringLiteral("Crédito Bloqueado")
                                                      : QStringLiteral("nenhuma"));
    line("consulta:", text("str_cad_codscpc"));
    const QString cpf = text("str_cad_cpf");
    const QString cnpj = text("str_cad_cnpj");
    // A filled CPF wins over a CNPJ. With neither, the empty string makes line print its dash.
    line("documento:", !cpf.isEmpty()    ? QStringLiteral("CPF ") + cpf
                       : !cnpj.isEmpty() ? QStringLiteral("CNPJ ") + cnpj
                                         : QString());
    line("nome:", text("str_cad_nome"));
    const QString status = text("str_constamrestricoes");
    line("situação:", status == QLatin1String("9") ? QStringLiteral("9 (o bureau respondeu com erro)") : status);
    line("cliente novo:",
         text("str_cad_cliente") == QLatin1String("I") ? QStringLiteral("sim") : QStringLiteral("não"));
    // QString::number writes a point whatever the locale, so it is swapped for the decimal comma:
    // 4.9 prints as "4,90". A null tariff converts to 0 and prints as "0,00", not as a dash.
    line("tarifa:", QString::number(row.value(QStringLiteral("n_cad_tarifa")).toDouble(), 'f', 2).replace(u'.', u','));
    // Only the length of the stored answer is shown, counted without trimming; zero becomes the
    // dash.
    const int answer = row.value(QStringLiteral("m_stringdedados")).toString().size();
    line("resposta:", answer ? QStringLiteral("%1 caracteres").arg(answer) : QString());
    out << "  (SCPC_DEMO_FULL_ROW=1 mostra todas as colunas)\n";
}

void printRow(const QString& alias, int id) {
    auto connection = TConnection::CreateConnection(alias);
    const auto rows =
        connection->Select(QStringLiteral("select * from tbl_retornoconsultasserasa where n_id_consulta = :id"),
                           {{QStringLiteral("id"), id}});
    // A missing row is reported but is not an error: printRow returns normally and main still ends
    // with the module's exit code.
    if (rows.isEmpty()) {
        out << "linha " << id << " não encontrada\n";
        return;
    }
    out << "host-sim: linha " << id << " de tbl_retornoconsultasserasa depois da execução:\n";
    if (qEnvironmentVariable("SCPC_DEMO_FULL_ROW") == QLatin1String("1"))
        printFullRow(rows.first());
    else
        printSummary(rows.first());
}

} // namespace

// Exits with 2 when --program is missing and with 1 when the database work fails or the module
// cannot start; otherwise the module's own exit code is passed on.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simula o sistema host em volta de uma execução do ConsultaSCPC."));
    parser.addHelpOption();
    const QCommandLineOption programOpt(QStringLiteral("program"), QStringLiteral("caminho do ConsultaSCPC"),
                                        QStringLiteral("path"));
    const QCommandLineOption aliasOpt(QStringLiteral("alias"), QStringLiteral("alias do banco"),
                                      QStringLiteral("alias"), QStringLiteral("DEMO"));
    const QCommandLineOption storeOpt(QStringLiteral("store"), QStringLiteral("código da loja"), QStringLiteral("n"),
                                      QStringLiteral("1"));
    const QCommandLineOption operatorOpt(QStringLiteral("operator"), QStringLiteral("código do operador"),
                                         QStringLiteral("n"), QStringLiteral("5"));
    // There is no default, so value() gives an empty string when the option is absent. It still
    // takes its place in the argument list, and the mode and row id after it keep their positions.
    const QCommandLineOption documentOpt(QStringLiteral("document"), QStringLiteral("CPF ou CNPJ"),
                                         QStringLiteral("doc"));
    const QCommandLineOption modeOpt(QStringLiteral("mode"), QStringLiteral("Consulta, Cheque ou Resultado"),
                                     QStringLiteral("mode"), QStringLiteral("Consulta"));
    const QCommandLineOption modeDataOpt(QStringLiteral("mode-data"), QStringLiteral("sétimo argumento"),
                                         QStringLiteral("text"));
    const QCommandLineOption registerOpt(QStringLiteral("register-station"),
                                         QStringLiteral("cadastra este computador como terminal"));
    const QCommandLineOption closeAfterOpt(
        QStringLiteral("close-after"), QStringLiteral("pede ao módulo que feche após N segundos"), QStringLiteral("s"));
    parser.addOptions(
        {programOpt, aliasOpt, storeOpt, operatorOpt, documentOpt, modeOpt, modeDataOpt, registerOpt, closeAfterOpt});
    // Handles --help and unknown options itself by ending the process, so nothing below runs in
    // those cases.
    parser.process(app);
    if (!parser.isSet(programOpt)) {
        err << "host-sim: --program é obrigatório\n";
        return 2;
    }

    const QString alias = parser.value(aliasOpt);
    int id = 0;
    try {
        if (parser.isSet(registerOpt))
            registerStation(alias);
        id = prepareRow(alias, parser.value(storeOpt).toInt(), parser.value(operatorOpt).toInt());
    } catch (const ScpcError& e) {
        err << "host-sim: " << e.message() << '\n';
        return 1;
    }
    // The embedded engine lets one process at a time open the database: every connection of ours is
    // closed by now, before the module starts.

    const QStringList arguments{parser.value(storeOpt),    parser.value(operatorOpt), alias,
                                parser.value(documentOpt), parser.value(modeOpt),     QString::number(id),
                                parser.value(modeDataOpt)};
    out << "host-sim: linha " << id << " preparada; iniciando " << parser.value(programOpt) << ' '
        << arguments.join(u' ') << '\n';
    // The module writes straight to the same stdout, so without this flush the lines above could
    // appear after its output.
    out.flush();

    QProcess module;
    module.setProcessChannelMode(QProcess::ForwardedChannels);
    module.start(parser.value(programOpt), arguments);
    // A program that fails to start never emits finished, so the event loop below would wait
    // forever without this check. The prepared row stays in the table.
    if (!module.waitForStarted()) {
        err << "host-sim: não foi possível iniciar o módulo: " << module.errorString() << '\n';
        return 1;
    }
    // The timer fires only while app.exec() runs: 3 means 3000 ms after this point, and a module
    // that ends sooner quits the loop first.
    if (parser.isSet(closeAfterOpt)) {
        // A hang-up asks the module to close its window the normal way.
        QTimer::singleShot(parser.value(closeAfterOpt).toInt() * 1000, &module,
                           [&module] { ::kill(static_cast<pid_t>(module.processId()), SIGHUP); });
    }
    // finished is also emitted when the module crashes or is killed by a signal, so the loop ends
    // in those cases too.
    QObject::connect(&module, &QProcess::finished, &app, [&app] { app.quit(); });
    app.exec();

    out << "host-sim: o módulo terminou com o código " << module.exitCode() << "\n";
    try {
        // The row is read through a new connection, and only after the module has ended, because
        // the two processes cannot hold the database open together.
        printRow(alias, id);
    } catch (const ScpcError& e) {
        err << "host-sim: " << e.message() << '\n';
        return 1;
    }
    return module.exitCode();
}
