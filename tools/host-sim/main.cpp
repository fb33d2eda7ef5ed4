// Plays the host store system around one run of the module: prepares the consultation row, starts
// ConsultaSCPC with the seven positional arguments, waits for it to end and prints the row.
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"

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

QTextStream out(stdout);
QTextStream err(stderr);

void registerStation(const QString& alias) {
    // The module finds its terminal by the computer name; a demo machine is not registered yet.
    auto connection = TConnection::CreateConnection(alias);
    const QString station = ComputerName();
    const auto rows =
        connection->Select(QStringLiteral("select n_codigoterminal from TBL_CADASTROTERMINAL where str_descricao = :s"),
                           {{QStringLiteral("s"), station}});
    if (!rows.isEmpty())
        return;
    const auto next =
        connection->Select(QStringLiteral("select coalesce(max(n_codigoterminal), 0) + 1 from TBL_CADASTROTERMINAL"));
    connection->Execute(QStringLiteral("insert into TBL_CADASTROTERMINAL (n_codigoterminal, str_descricao) "
                                       "values (:n, :s)"),
                        {{QStringLiteral("n"), next.first().value(0)}, {QStringLiteral("s"), station}});
}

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

void printRow(const QString& alias, int id) {
    auto connection = TConnection::CreateConnection(alias);
    const auto rows =
        connection->Select(QStringLiteral("select * from tbl_retornoconsultasserasa where n_id_consulta = :id"),
                           {{QStringLiteral("id"), id}});
    if (rows.isEmpty()) {
        out << "linha " << id << " não encontrada\n";
        return;
    }
    const QSqlRecord& row = rows.first();
    for (int i = 0; i < row.count(); ++i) {
        QString value = row.value(i).toString();
        if (value.size() > 200)
            value = value.left(200) + QStringLiteral("… (%1 caracteres)").arg(value.size());
        out << row.fieldName(i).toLower() << " = " << value << '\n';
    }
}

} // namespace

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
    out.flush();

    QProcess module;
    module.setProcessChannelMode(QProcess::ForwardedChannels);
    module.start(parser.value(programOpt), arguments);
    if (!module.waitForStarted()) {
        err << "host-sim: não foi possível iniciar o módulo: " << module.errorString() << '\n';
        return 1;
    }
    if (parser.isSet(closeAfterOpt)) {
        // A hang-up asks the module to close its window the normal way.
        QTimer::singleShot(parser.value(closeAfterOpt).toInt() * 1000, &module,
                           [&module] { ::kill(static_cast<pid_t>(module.processId()), SIGHUP); });
    }
    QObject::connect(&module, &QProcess::finished, &app, [&app] { app.quit(); });
    app.exec();

    out << "host-sim: o módulo terminou com o código " << module.exitCode() << "\n";
    try {
        printRow(alias, id);
    } catch (const ScpcError& e) {
        err << "host-sim: " << e.message() << '\n';
        return 1;
    }
    return module.exitCode();
}
