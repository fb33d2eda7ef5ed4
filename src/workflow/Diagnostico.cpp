/*
 * Checks in turn what the module needs in order to consult and reports one line for each check,
 * with advice when something is wrong. RunDiagnostico calls Diagnosticar, which walks the rows of
 * CheckTable in order and keeps each finding under its row's name, so that a row can be held back
 * by an earlier one it depends on. Checks hand values on through a shared CheckContext: an address
 * is read and judged before the service behind it is probed. A ScpcError from the database is
 * turned into a finding, so one failure does not end the walk.
 */
#include "workflow/Diagnostico.h"

#include "controller/Controller.Tools.h"
#include "controller/FormatSettings.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Diagnostico.h"
#include "dao/DAO.Launch.h"
#include "dao/DAO.Services.h"
#include "model/ConfigurationCodes.h"
#include "scpc/socket/SocketChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>

namespace scpc {

namespace {

// What one check found: its outcome and detail, and whether the checks that depend on it may run (a
// database that answers but lacks a table the module does not need for them still lets them run).
struct Finding {
    // NotChecked is the starting value because Diagnosticar fills in just the detail of a row it
    // holds back and leaves the outcome alone.
    CheckOutcome Outcome = CheckOutcome::NotChecked;
    QString Detail;
    // Kept apart from Outcome because a failed check can still let its dependents run, as
    // DatabaseCheck does when objects are missing.
    bool LetsDependentsRun = false;
};

Finding Ok(const QString& detail) {
    return {CheckOutcome::Ok, detail, true};
}

// Holds dependents back by default; a check that wants otherwise must set the flag on the returned
// value.
Finding Failed(const QString& detail) {
    return {CheckOutcome::Failed, detail, false};
}

// What the checks share: the alias and the wait, and what earlier checks read for later ones.
struct CheckContext {
    QString Alias;
    int TimeoutMs = kDiagnosticConnectMs;
    // Stored as read, before it is judged, so it may hold an unusable address. XmlServiceCheck can
    // rely on it because its row depends on the address check having passed; the same goes for the
    // socket host and port.
    QString XmlAddress;
    QString SocketHost;
    QString SocketPort;
    // The host's tables and procedures the database lacks, as the database check found them.
    QStringList MissingObjects;
};

// One row of the health check: a new check is one more row.
struct CheckRow {
    // Also the key under which the finding is stored and looked up, so it must be unique in the
    // table and match the text used in DependsOn exactly.
    QString Name;
    // What it checks, for whoever reads or extends the table.
    QString What;
    // The earlier checks that must let it run, and what it says when one does not.
    QStringList DependsOn;
    // Must not be empty for a row with dependencies: Diagnosticar takes an empty detail to mean
    // that nothing holds the row back, and would run the check.
    QString WhenDependencyFails;
    std::function<Finding(CheckContext&)> Run;
};

// The way to the bureau's service: empty when it accepted the connection (and, with tls, completed the
// handshake under the standard certificate checks), else what went wrong. Nothing is written to it.
QString Probe(const QString& host, quint16 port, bool tls, int timeoutMs, bool& certificateRefused) {
    // Cleared first, so that the caller never sees a value left from before, whichever return is
    // taken.
    certificateRefused = false;
    if (!tls) {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        // Blocks until connected, refused or timed out. A timeout gets its own text with the wait
        // in whole seconds, so 5000 ms reads as 5; other errors use the socket's own message.
        if (!socket.waitForConnected(timeoutMs))
            return socket.error() == QAbstractSocket::SocketTimeoutError
                       ? QStringLiteral("sem resposta em %1 segundos").arg(timeoutMs / 1000)
                       : socket.errorString();
        // Nothing was written, so there is no pending data to wait for and the connection can be
        // dropped at once.
        socket.abort();
        return QString();
    }
    // Tested before connecting, so that a computer without TLS support gets this reason and not a
    // connection error that would point at the network.
    if (!QSslSocket::supportsSsl())
        return QStringLiteral("o suporte a TLS (OpenSSL) não está instalado neste computador");
    QSslSocket socket;
    socket.connectToHostEncrypted(host, port);
    // This one wait covers both the connection and the handshake, so a server that accepts but
    // never completes TLS also ends in the timeout text.
    if (!socket.waitForEncrypted(timeoutMs)) {
        QStringList reasons;
        for (const QSslError& error : socket.sslHandshakeErrors())
            reasons.append(error.errorString());
        // Handshake errors exist only if the server was reached and its certificate was examined.
        // A refused connection or a timeout leaves the list empty, and the caller then gives
        // network advice in place of certificate advice.
        certificateRefused = !reasons.isEmpty();
        if (reasons.isEmpty())
            reasons.append(socket.error() == QAbstractSocket::SocketTimeoutError
                               ? QStringLiteral("sem resposta em %1 segundos").arg(timeoutMs / 1000)
                               : socket.errorString());
        return reasons.join(QStringLiteral("; "));
    }
    socket.abort();
    return QString();
}

Finding ConnectionFileCheck(CheckContext& context) {
    const QString fileName = TConnection::ConnectionFileName(context.Alias);
    const QString where = QDir::toNativeSeparators(QDir::currentPath());
    // Has to come before EnsureConnectionFile, which would otherwise create a file with default
    // values and hide that it was missing. The name is looked up in the current folder, which is
    // why the message quotes that folder.
    if (!QFileInfo::exists(fileName))
        return Failed(QStringLiteral("%1 não encontrado na pasta %2. Execute o diagnóstico na pasta do "
                                     "programa (a mesma de onde o sistema da loja inicia o módulo) e confira "
                                     "o nome do banco; sem o arquivo, o módulo cria um com valores padrão que "
                                     "podem não servir à loja.")
                          .arg(fileName, where));
    try {
        // Validates the alias; an existing file is left as it is.
        TConnection::EnsureConnectionFile(context.Alias);
        const ConnectionDefinition def = TConnection::ReadConnectionFile(context.Alias);
        if (def.Database.trimmed().isEmpty())
            return Failed(QStringLiteral("%1 não diz qual é o banco (chave Database da seção [%2]). Corrija "
                                         "o arquivo ou avise o suporte.")
                              .arg(fileName, context.Alias));
        // An empty server is a valid setup, a local database, and is not reported as a failure.
        const QString server = def.Server.trimmed().isEmpty() ? QStringLiteral("banco local, sem servidor")
                                                              : QStringLiteral("servidor ") + def.Server;
        return Ok(QStringLiteral("%1 na pasta %2 (%3, banco %4)").arg(fileName, where, server, def.Database));
    } catch (const ScpcError& error) {
        // Reached for a refused alias as well as for a file that cannot be read, so the error's
        // own message goes first and the general advice after it.
        return Failed(error.message() + QStringLiteral(" Corrija o arquivo (ou as permissões dele) ou avise o "
                                                       "suporte."));
    }
}

// "as 15 tabelas e o procedimento", "as 15 tabelas e os 2 procedimentos".
QString HostObjectsText(const HostObjects& objects) {
    // The number is left out for a single procedure, and with none the text ends after the tables.
    const qsizetype procedures = objects.Procedures.size();
    QString text = QStringLiteral("as %1 tabelas").arg(objects.Tables.size());
    if (procedures == 1)
        text += QStringLiteral(" e o procedimento");
    else if (procedures > 1)
        text += QStringLiteral(" e os %1 procedimentos").arg(procedures);
    return text;
}

Finding DatabaseCheck(CheckContext& context) {
    try {
        const QStringList missing = MissingHostObjects(context.Alias);
        // Stored before the verdict, because IndexCheck later reads this list to skip tables that
        // do not exist.
        context.MissingObjects = missing;
        if (!missing.isEmpty()) {
            Finding found = Failed(QStringLiteral("conectado, mas faltam no banco: %1. Este não é o banco do "
                                                  "sistema da loja ou ele está desatualizado: avise o suporte do "
                                                  "sistema da loja.")
                                       .arg(missing.join(QStringLiteral(", "))));
            // It answers: what does not need the missing objects can still be checked.
            found.LetsDependentsRun = true;
            // Reported as a failure although dependents still run: settings can be read and
            // services probed even if, say, one unrelated table is missing.
            return found;
        }
        return Ok(
            QStringLiteral("conectado; %1 que o módulo usa estão presentes").arg(HostObjectsText(HostObjectsUsed())));
    } catch (const ScpcError& error) {
        // The connection's message says what to check.
        return Failed(error.message());
    }
}

Finding OperatorStoreCheck(CheckContext& context) {
    // The names returned are ignored. What counts is whether a statement raises, which shows that
    // a table or column cannot be read; finding no row for -1 is the expected result.
    try {
        // The very statements start-up runs, for codes no row has: they read every column start-up reads.
        LookUpOperatorName(-1, context.Alias);
        LookUpStoreName(-1, context.Alias);
        return Ok(QStringLiteral("tabelas de operadores, funcionários e lojas legíveis"));
    } catch (const ScpcError& error) {
        return Failed(error.message() + QStringLiteral(" Avise o suporte do sistema da loja: o módulo não "
                                                       "consegue identificar o operador nem a loja."));
    }
}

// A configuration value as the module reads it, or the failure that the table could not be read.
std::optional<Finding> ReadSetting(const CheckContext& context, int code, QString& value) {
    // nullopt means that value has been filled in. On failure value keeps what it held, and the
    // caller returns the finding at once without looking at it.
    try {
        value = ReadConfigField(code, context.Alias);
        return std::nullopt;
    } catch (const ScpcError& error) {
        return Failed(QStringLiteral("a tabela de configurações não pôde ser lida: ") + error.message());
    }
}

Finding XmlAddressCheck(CheckContext& context) {
    if (auto unread = ReadSetting(context, ConfigCode::XmlServiceAddress, context.XmlAddress))
        return *unread;
    const QString problem = XmlAddressProblem(context.XmlAddress);
    // The shown form goes into the report, while the context keeps the full address for the
    // connection.
    if (problem.isEmpty())
        return Ok(ShownAddress(context.XmlAddress));
    return Failed(problem + QStringLiteral(" Avise o suporte: cadastre na configuração 1077 o endereço do serviço "
                                           "XML do SCPC."));
}

Finding SocketHostCheck(CheckContext& context) {
    if (auto unread = ReadSetting(context, ConfigCode::SocketHost, context.SocketHost))
        return *unread;
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.:-]*[A-Za-z0-9])?$"));
    if (context.SocketHost.isEmpty())
        return Failed(QStringLiteral("vazia. Avise o suporte: cadastre na configuração 128 o servidor da consulta "
                                     "por socket do SCPC."));
    if (!hostPattern.match(context.SocketHost).hasMatch())
        return Failed(QStringLiteral("'%1' não é um nome de servidor nem um endereço IP (espaços e outros sinais não "
                                     "valem). Avise o suporte: corrija a configuração 128.")
                          .arg(context.SocketHost));
    return Ok(context.SocketHost);
}

Finding SocketPortCheck(CheckContext& context) {
    if (auto unread = ReadSetting(context, ConfigCode::SocketPort, context.SocketPort))
        return *unread;
    QString problem;
    // Tested before parsing, so that the operator reads that the setting is empty and not a
    // message quoting an empty value.
    if (context.SocketPort.isEmpty()) {
        problem = QStringLiteral("vazia.");
    } else {
        try {
            // PortaSocket can return 0 without raising, but no service can be reached on port 0,
            // so it is refused here separately.
            if (PortaSocket(context.SocketPort) == 0)
                problem = QStringLiteral("a porta 0 não vale.");
        } catch (const ScpcError&) {
            problem = QStringLiteral("'%1' não é um número de porta (de 1 a 65535).").arg(context.SocketPort);
        }
    }
    if (problem.isEmpty())
        return Ok(context.SocketPort);
    return Failed(problem + QStringLiteral(" Avise o suporte: cadastre na configuração 129 a porta da consulta por "
                                           "socket do SCPC."));
}

Finding XmlServiceCheck(CheckContext& context) {
    const QUrl url(context.XmlAddress);
    const bool tls = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    const QString where = QStringLiteral("%1:%2").arg(url.host()).arg(port);
    bool certificateRefused = false;
    const QString problem = Probe(url.host(), port, tls, context.TimeoutMs, certificateRefused);
    if (problem.isEmpty())
        return Ok(tls ? QStringLiteral("%1 aceitou a conexão e o certificado é válido").arg(where)
                      : QStringLiteral("%1 aceitou a conexão").arg(where));
    // Must be asked before the general failure: here the server did answer, so advice about the
    // internet connection or the firewall would mislead. A wrong clock on this computer makes a
    // valid certificate look expired or not yet valid, hence the hint about date and time.
    if (certificateRefused)
        return Failed(QStringLiteral("%1 respondeu, mas o certificado não foi aceito: %2. Confira a data e a hora "
                                     "deste computador; se estiverem certas, avise o suporte.")
                          .arg(where, problem));
    return Failed(QStringLiteral("%1 não aceitou a conexão: %2. Verifique a conexão com a internet e se o firewall "
                                 "da loja libera esse endereço; se continuar, avise o suporte para conferir a "
                                 "configuração 1077.")
                      .arg(where, problem));
}

Finding SocketServiceCheck(CheckContext& context) {
    // No try is needed around this call because the row depends on SocketPortCheck, which has
    // already parsed the same text. Removing that dependency would let the ScpcError out of
    // Diagnosticar and lose the whole report.
    const quint16 port = PortaSocket(context.SocketPort);
    const QString where = QStringLiteral("%1:%2").arg(context.SocketHost).arg(port);
    bool certificateRefused = false;
    // The plain connection never sets certificateRefused; the variable is there because Probe
    // requires it.
    const QString problem = Probe(context.SocketHost, port, false, context.TimeoutMs, certificateRefused);
    if (problem.isEmpty())
        return Ok(QStringLiteral("%1 aceitou a conexão").arg(where));
    return Failed(QStringLiteral("%1 não aceitou a conexão: %2. Verifique a conexão com a internet e se o firewall "
                                 "da loja libera esse endereço e porta; se continuar, avise o suporte para conferir "
                                 "as configurações 128 e 129.")
                      .arg(where, problem));
}

// Needs neither the database nor the connection file, so it gives a result even when those checks
// fail.
Finding LogoCheck(CheckContext&) {
    const QString folder = QDir::toNativeSeparators(LogoDirectory());
    const QFileInfo info(LogoDirectory());
    if (!info.isDir())
        return Failed(QStringLiteral("%1 não encontrada. Reinstale o módulo com a pasta \"BANCO DE "
                                     "DADOS%2Logos\" ao lado da pasta do programa; sem ela o relatório sai "
                                     "sem logotipos.")
                          .arg(folder, QDir::separator()));
    // On Unix-like systems a folder needs the execute permission before files inside it can be
    // opened; being readable only allows its names to be listed.
    if (!info.isReadable() || !info.isExecutable())
        return Failed(QStringLiteral("%1 existe, mas não pode ser lida por este usuário. Corrija as "
                                     "permissões da pasta.")
                          .arg(folder));
    return Ok(folder);
}

// An index the module's statements find their rows by, on a table that grows with every day of the store:
// without it each of those statements reads the whole table, which a store with years of history feels
// at every consultation. Small tables that do not grow with use (catalogue, settings, operators, stores)
// are read by their keys too, but cost nothing either way and are not checked.
struct IndexNeed {
    // Becomes the name of the row in the check table, so it must differ from the other rows even
    // when two needs concern the same table.
    QString Name;
    QString Table;
    // Any active index whose first column is one of these serves the statement.
    QStringList Columns;
    // What the statements do without it; %1 is the table's row count.
    QString Cost;
};

// The tables of individuals and of companies each appear twice, because they are searched by
// document number and by customer code, and an index led by one column does not serve a search on
// the other. The cost texts carry %1 for the row count that IndexCheck fills in.
const QList<IndexNeed>& IndexNeeds() {
    static const QList<IndexNeed> needs{
        {QStringLiteral("Índice por data do log de auditoria (TBL_LOG_AUDITORIA.DH_ACAO)"),
         QStringLiteral("TBL_LOG_AUDITORIA"),
         {QStringLiteral("DH_ACAO")},
         QStringLiteral("a verificação de repetição lê todo o log de auditoria (%1 entradas) a cada consulta, "
                        "enquanto as outras estações esperam para consultar o mesmo tipo")},
        {QStringLiteral("Chave do cadastro de pessoas físicas (TBL_CLIENTEFISICO.STR_CIC)"),
         QStringLiteral("TBL_CLIENTEFISICO"),
         {QStringLiteral("STR_CIC")},
         QStringLiteral("a busca do cliente lê todo o cadastro de pessoas físicas (%1 clientes) a cada consulta de "
                        "CPF")},
        {QStringLiteral("Chave do cadastro de pessoas jurídicas (TBL_CLIENTEJURIDICO.STR_CNPJ)"),
         QStringLiteral("TBL_CLIENTEJURIDICO"),
         {QStringLiteral("STR_CNPJ")},
         QStringLiteral("a busca do cliente lê todo o cadastro de pessoas jurídicas (%1 clientes) a cada consulta de "
                        "CNPJ")},
        {QStringLiteral("Chave das linhas de consulta (TBL_RETORNOCONSULTASSERASA.N_ID_CONSULTA)"),
         QStringLiteral("TBL_RETORNOCONSULTASSERASA"),
         {QStringLiteral("N_ID_CONSULTA")},
         QStringLiteral("a gravação da decisão e o fechamento do módulo leem todas as linhas de consulta da loja "
                        "(%1) a cada consulta")},
        {QStringLiteral("Chave das consultas guardadas (TBL_HISTORICOCONSULTASSERASA.N_CODIGOCONSULTA)"),
         QStringLiteral("TBL_HISTORICOCONSULTASSERASA"),
         {QStringLiteral("N_CODIGOCONSULTA")},
         QStringLiteral("o modo Resultado lê todas as consultas guardadas (%1) para mostrar uma")},
        {QStringLiteral("Chave do cadastro de clientes (TBL_CLIENTE.STR_CODIGOCLIENTE)"),
         QStringLiteral("TBL_CLIENTE"),
         {QStringLiteral("STR_CODIGOCLIENTE")},
         QStringLiteral("o modo Resultado lê todo o cadastro de clientes (%1) para achar o cliente da consulta "
                        "guardada")},
        {QStringLiteral("Código do cliente no cadastro de pessoas físicas (TBL_CLIENTEFISICO.STR_CODIGOCLIENTE)"),
         QStringLiteral("TBL_CLIENTEFISICO"),
         {QStringLiteral("STR_CODIGOCLIENTE")},
         QStringLiteral("o modo Resultado lê todo o cadastro de pessoas físicas (%1 clientes) para achar o CPF da "
                        "consulta guardada")},
        {QStringLiteral("Código do cliente no cadastro de pessoas jurídicas (TBL_CLIENTEJURIDICO.STR_CODIGOCLIENTE)"),
         QStringLiteral("TBL_CLIENTEJURIDICO"),
         {QStringLiteral("STR_CODIGOCLIENTE")},
         QStringLiteral("o modo Resultado lê todo o cadastro de pessoas jurídicas (%1 clientes) para achar o CNPJ "
                        "da consulta guardada")},
        // The statement compares all three; an index led by any of them narrows the read.
        {QStringLiteral("Índice do histórico de operações (TBL_HISTORICO: operação, operador ou terminal)"),
         QStringLiteral("TBL_HISTORICO"),
         {QStringLiteral("N_CODIGOOPERACAO"), QStringLiteral("N_CODIGOOPERADOR"), QStringLiteral("N_CODIGOTERMINAL")},
         QStringLiteral("o registro de auditoria de cada consulta lê todo o histórico de operações da loja (%1 "
                        "operações) para achar a abertura do caixa")},
    };
    return needs;
}

Finding IndexCheck(const IndexNeed& need, CheckContext& context) {
    // The catalogue and row count are not asked about a table that is known to be absent. The
    // finding stays NotChecked because the database check has already reported the failure itself.
    if (context.MissingObjects.contains(need.Table))
        return {CheckOutcome::NotChecked, QStringLiteral("a tabela %1 falta no banco").arg(need.Table), false};
    try {
        QStringList found;
        // Indexes for the listed columns are pooled, so one led by a single listed column is
        // enough. For TBL_HISTORICO, an index starting with N_CODIGOOPERADOR passes even if the
        // other two columns have none.
        for (const QString& column : need.Columns)
            found += IndexesLeadingWith(need.Table, column, context.Alias);
        if (!found.isEmpty())
            return Ok(found.join(QStringLiteral(", ")));
        // Counted only once no index was found, as the number serves just the cost text of the
        // failure.
        const QString rows = FormatFloatGrouped(double(TableRowCount(need.Table, context.Alias)), 0);
        const QString columns = need.Columns.join(QStringLiteral(", "));
        // The suggested name is the table without its "TBL_" prefix plus the first column:
        // TBL_CLIENTE and STR_CODIGOCLIENTE give IDX_CLIENTE_STR_CODIGOCLIENTE. The prefix is
        // removed from a copy, since remove changes the string it is called on. With several
        // columns the message says that one of them will do, and the example uses the first.
        return Failed(QStringLiteral("nenhum índice ativo de %1 começa por %2: %3. Peça ao suporte do sistema da loja "
                                     "que crie um (por exemplo CREATE INDEX IDX_%4 ON %1 (%5)).")
                          .arg(need.Table,
                               need.Columns.size() > 1 ? QStringLiteral("%1 (uma delas)").arg(columns) : columns,
                               need.Cost.arg(rows),
                               QString(need.Table).remove(QStringLiteral("TBL_")) + u'_' + need.Columns.first(),
                               need.Columns.first()));
    } catch (const ScpcError& error) {
        return Failed(QStringLiteral("o catálogo do banco não pôde ser lido: ") + error.message());
    }
}

// These names are constants because other rows quote them in DependsOn; a spelling that differed
// in one place would break the link without any error.
const QString kFile = QStringLiteral("Arquivo de conexão");
const QString kDatabase = QStringLiteral("Banco de dados");
const QString kXmlAddress = QStringLiteral("Configuração 1077 (endereço da consulta XML)");
const QString kSocketHost = QStringLiteral("Configuração 128 (servidor da consulta por socket)");
const QString kSocketPort = QStringLiteral("Configuração 129 (porta da consulta por socket)");

// Every check, in the order they run and are printed.
const QList<CheckRow>& CheckTable() {
    static const QString fileFirst = QStringLiteral("o arquivo de conexão precisa ser corrigido antes");
    static const QString databaseFirst = QStringLiteral("o banco de dados não respondeu");
    // A row must stand after the rows it depends on. Diagnosticar knows only the findings made so
    // far, and a name it does not find yields an empty detail, which does not hold the check back.
    static const QList<CheckRow> table{
        {kFile,
         QStringLiteral("the connection file is there, readable and names a database"),
         {},
         {},
         ConnectionFileCheck},
        {kDatabase,
         QStringLiteral("the database answers and holds the host's objects the module uses"),
         {kFile},
         fileFirst,
         DatabaseCheck},
        {QStringLiteral("Operadores e lojas"),
         QStringLiteral("start-up's operator and store statements run"),
         {kDatabase},
         databaseFirst,
         OperatorStoreCheck},
        {kXmlAddress,
         QStringLiteral("configuration 1077 is an http or https address"),
         {kDatabase},
         databaseFirst,
         XmlAddressCheck},
        {kSocketHost,
         QStringLiteral("configuration 128 is a host name or address"),
         {kDatabase},
         databaseFirst,
         SocketHostCheck},
        {kSocketPort, QStringLiteral("configuration 129 is a port"), {kDatabase}, databaseFirst, SocketPortCheck},
        {QStringLiteral("Conexão com o serviço XML"),
         QStringLiteral("the XML service accepts a connection (and, for https, the certificate)"),
         {kXmlAddress},
         QStringLiteral("o endereço (configuração 1077) precisa ser corrigido antes"),
         XmlServiceCheck},
        {QStringLiteral("Conexão com o serviço por socket"),
         QStringLiteral("the socket service accepts a connection"),
         {kSocketHost, kSocketPort},
         QStringLiteral("o servidor e a porta (configurações 128 e 129) precisam ser corrigidos antes"),
         SocketServiceCheck},
        {QStringLiteral("Pasta de logotipos"),
         QStringLiteral("the logo folder lies beside the program's folder"),
         {},
         {},
         LogoCheck},
    };
    // Built once, on the first call, by adding one row for each index need after the fixed rows.
    // The lambda captures need by value, so each row keeps its own copy after the loop has moved
    // on.
    static const QList<CheckRow> withIndexes = [] {
        QList<CheckRow> rows = table;
        for (const IndexNeed& need : IndexNeeds())
            rows.append({need.Name,
                         QStringLiteral("an index the statements on a growing table find their rows by"),
                         {kDatabase},
                         databaseFirst,
                         [need](CheckContext& context) { return IndexCheck(need, context); }});
        return rows;
    }();
    return withIndexes;
}

} // namespace

QString XmlAddressProblem(const QString& address) {
    if (address.trimmed().isEmpty())
        return QStringLiteral("vazia.");
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QStringLiteral("'%1' não é um endereço http:// ou https:// válido.").arg(ShownAddress(address));
    return QString();
}

QList<DiagnosticCheck> Diagnosticar(const QString& alias, int connectTimeoutMs) {
    CheckContext context{alias, connectTimeoutMs, {}, {}, {}, {}};
    // The database's connection and each statement get the same wait as the bureau's connections: a
    // server that accepts and never answers must not keep the check quiet for minutes.
    const int seconds = std::max(1, (connectTimeoutMs + 999) / 1000);
    // The wait is rounded up to whole seconds and is at least one: 4200 ms gives 5, and 0 gives 1.
    // The guard needs a name so that it lives through the loop below; an unnamed temporary would
    // end on this line.
    const ScopedDatabaseWaits waits({seconds, seconds});
    QList<DiagnosticCheck> checks;
    QHash<QString, Finding> found;
    for (const CheckRow& row : CheckTable()) {
        Finding finding;
        // The first dependency that does not let the row run decides the text. If the connection
        // file is missing, the database row says that the file must be corrected first, the
        // address row copies that text from the unchecked database row, and the service row copies
        // it again, so each line points at the root cause.
        for (const QString& earlier : row.DependsOn) {
            // value() returns a copy, and binding it to a const reference keeps that copy alive to
            // the end of the loop body.
            const Finding& dependency = found.value(earlier);
            if (dependency.LetsDependentsRun)
                continue;
            // A check left unchecked passes on why; one that failed asks for its own fix first.
            finding.Detail =
                dependency.Outcome == CheckOutcome::NotChecked ? dependency.Detail : row.WhenDependencyFails;
            break;
        }
        // An empty detail means that no dependency objected. Otherwise the row keeps its
        // NotChecked outcome and the reason just set.
        if (finding.Detail.isEmpty())
            finding = row.Run(context);
        // Rows that were held back are stored too, so that their own dependents find a reason to
        // pass on.
        found.insert(row.Name, finding);
        checks.append({row.Name, finding.Outcome, finding.Detail});
    }
    return checks;
}

QString DiagnosticLine(const DiagnosticCheck& check) {
    QString outcome;
    // There is no default branch, so a compiler that checks switches over enums can point here
    // when an outcome is added.
    switch (check.Outcome) {
    case CheckOutcome::Ok:
        outcome = QStringLiteral("OK");
        break;
    case CheckOutcome::Failed:
        outcome = QStringLiteral("FALHA");
        break;
    case CheckOutcome::NotChecked:
        outcome = QStringLiteral("NÃO VERIFICADO");
        break;
    }
    // No address's user information or query, whichever check quoted it and however.
    QString detail = ShownAddresses(check.Detail);
    // One line per check, whatever the database's message holds.
    detail.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    // Gives, for example, "OK - Banco de dados: conectado; ...".
    return outcome + QStringLiteral(" - ") + check.Name + QStringLiteral(": ") + detail;
}

// The result suits a process exit code: 2 for wrong arguments, 0 when each check is OK and 1
// otherwise.
int RunDiagnostico(const QStringList& arguments, QTextStream& out) {
    if (arguments.size() != 1 || arguments.first().isEmpty()) {
        out << QStringLiteral("Uso: ConsultaSCPC %1 ALIAS (na pasta do programa, com o nome do banco que o "
                              "sistema da loja passa ao módulo)")
                   .arg(kDiagnosticOption)
            << Qt::endl;
        return 2;
    }
    // The checks have all finished before the first line is printed, so slow connections delay the
    // whole output.
    const QList<DiagnosticCheck> checks = Diagnosticar(arguments.first());
    int problems = 0;
    for (const DiagnosticCheck& check : checks) {
        out << DiagnosticLine(check) << Qt::endl;
        // Unchecked rows count as problems as well. With the connection file missing and the logo
        // folder in place, one row fails and 16 go unchecked, so 17 are reported although one
        // correction may settle them.
        if (check.Outcome != CheckOutcome::Ok)
            ++problems;
    }
    if (problems == 0)
        out << QStringLiteral("Tudo certo: o módulo tem o que precisa para consultar.") << Qt::endl;
    else
        out << QStringLiteral("%1 verificação(ões) sem OK: siga as indicações acima.").arg(problems) << Qt::endl;
    return problems == 0 ? 0 : 1;
}

} // namespace scpc
