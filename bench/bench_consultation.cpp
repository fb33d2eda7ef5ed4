// One whole consultation, headless, as the operator drives it: "Consultar" on 529.982.247-25 with an
// XML type (222) and a socket type (205), the complement window answered "Prosseguir", the report
// written, the audit entry, then "Liberado" confirmed and the host's row written. The bureau is the
// sandbox on loopback and the page pause is 0.
//
// The figure is the time spent in our code and the database: the consultation's wall time minus the
// bureau's own exchange, measured in the same round by a bare Qt client sending the same request to
// the same sandbox. It is held against the bare floor: the same statements the consultation runs,
// each one on its own connection (connect, statement, commit, close) through plain Qt SQL. The
// consultation's statements are counted on the engine's own attachment and transaction counters, so
// a step added to the pipeline without its statement here shows up as a warning.
//
//   bench_consultation [rounds]
//   BENCH_BREAKDOWN=1 bench_consultation [rounds]   the steps of one consultation, each timed
//   BENCH_COLD=1 bench_consultation [rounds]        without the attachment that keeps the database open
#include "HeadlessView.h"
#include "controller/Platform.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "workflow/ReportDisplay.h"
#include "scpc/xml/SpcaXmlRequest.h"
#include "workflow/ChannelSocket.h"
#include "workflow/ChannelXml.h"
#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"
#include "workflow/Dialogs.h"
#include "workflow/InputPage.h"
#include "workflow/Pipeline.h"
#include "workflow/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace scpc;
using scpc::test::HeadlessView;

namespace {

const QString kAlias = QStringLiteral("BENCH");
const QString kDocument = QStringLiteral("529.982.247-25");
const QString kDigits = QStringLiteral("52998224725");
const int kOperator = 5;
// Every wait on the sandbox is bounded: a bench that hangs tells nobody anything.
constexpr int kWaitMs = 20000;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}


// --- plain Qt SQL on the bench database, outside the module ---------------------------------------

struct Statement {
    QString sql;
    QList<std::pair<QString, QVariant>> params;
    // The module runs this statement on the connection of the statement before it.
    bool sharesConnection = false;
};

int g_connection = 0;

// Statements on one connection of their own: connect, each statement in its own transaction and
// committed, close. Returns the first column of each statement's first row (null when none).
QList<QVariant> runOnOneConnection(const QString& database, const QList<Statement>& statements) {
    const QString name = QStringLiteral("bare%1").arg(++g_connection);
    QList<QVariant> firsts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (!db.open())
            qFatal("bare: cannot open %s: %s", qPrintable(database), qPrintable(db.lastError().text()));
        for (const Statement& s : statements) {
            QVariant first;
            db.transaction();
            {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.prepare(s.sql))
                    qFatal("bare: %s\n%s", qPrintable(q.lastError().text()), qPrintable(s.sql));
                for (const auto& [param, value] : s.params)
                    q.bindValue(u':' + param, value);
                if (!q.exec())
                    qFatal("bare: %s\n%s", qPrintable(q.lastError().text()), qPrintable(s.sql));
                if (q.isSelect() && q.next())
                    first = q.value(0);
                while (q.isSelect() && q.next()) {
                }
                q.finish();
            }
            db.commit();
            firsts.append(first);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return firsts;
}

QVariant runAlone(const QString& database, const Statement& s) {
    return runOnOneConnection(database, {s}).first();
}

void exec(const QString& database, const QString& sql, const QList<std::pair<QString, QVariant>>& params = {}) {
    runAlone(database, {sql, params});
}

// The engine's own counters of attachments and transactions: their growth over one consultation is
// how many connections and statements it made (each of our statements runs in its own transaction).
std::pair<qint64, qint64> engineCounters(const QString& database) {
    const QString name = QStringLiteral("bare-counters");
    std::pair<qint64, qint64> counters;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(database));
        db.transaction();
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select current_connection, current_transaction from rdb$database"));
            q.next();
            counters = {q.value(0).toLongLong(), q.value(1).toLongLong()};
            q.finish();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return counters;
}

// --- the statements of one consultation, as the module runs them ---------------------------------

QString literalLike(const QString& prefix) {
    QString escaped;
    for (const QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

QString recordUpdate(QStringList& columns) {
    columns = QStringList{"str_cad_codscpc",     "str_definicao",
                          "str_cad_cliente",     "str_cad_nome",
                          "str_cad_cnpj",        "str_cad_cpf",
                          "str_cad_rg",          "str_cad_codigo",
                          "str_cad_conjuge",     "str_cad_mae",
                          "str_cad_endereco",    "str_cad_bairro",
                          "str_cad_cidade",      "str_cad_fone1",
                          "str_cad_fone2",       "str_cad_inscrestadual",
                          "str_cad_fantasia",    "str_cad_cep",
                          "str_cad_numero",      "str_cad_complemento",
                          "str_cad_cnae",        "str_cad_ini_atividades",
                          "str_cad_nascimento",  "n_cad_tarifa",
                          "m_stringdedados",     "m_stringdedados_Input",
                          "STR_FISICO_JURIDICO", "str_constamrestricoes"};
    QStringList sets;
    for (const QString& c : columns)
        sets.append(c + QStringLiteral(" = :") + c);
    return QStringLiteral("update tbl_retornoconsultasserasa set ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" where n_id_consulta = :n_id_consulta");
}

QList<std::pair<QString, QVariant>> recordValues(const ConsultationRecord& r) {
    const QList<QString> texts{r.str_cad_codscpc,   r.str_definicao,
                               r.str_cad_cliente,   r.str_cad_nome,
                               r.str_cad_cnpj,      r.str_cad_cpf,
                               r.str_cad_rg,        r.str_cad_codigo,
                               r.str_cad_conjuge,   r.str_cad_mae,
                               r.str_cad_endereco,  r.str_cad_bairro,
                               r.str_cad_cidade,    r.str_cad_fone1,
                               r.str_cad_fone2,     r.str_cad_inscrestadual,
                               r.str_cad_fantasia,  r.str_cad_cep,
                               r.str_cad_numero,    r.str_cad_complemento,
                               r.str_cad_cnae,      r.str_cad_ini_atividades,
                               r.str_cad_nascimento};
    QStringList columns;
    recordUpdate(columns);
    QList<std::pair<QString, QVariant>> values;
    for (qsizetype i = 0; i < texts.size(); ++i)
        values.append({columns[i], texts[i].isNull() ? QStringLiteral("") : texts[i]});
    values.append({QStringLiteral("n_cad_tarifa"), r.n_cad_tarifa});
    const QList<QString> after{r.m_stringdedados, r.m_stringdedados_Input, r.STR_FISICO_JURIDICO,
                               r.str_constamrestricoes};
    for (qsizetype i = 0; i < after.size(); ++i)
        values.append({columns[24 + i], after[i].isNull() ? QStringLiteral("") : after[i]});
    values.append({QStringLiteral("n_id_consulta"), 1});
    return values;
}

// Customer lookup, audit context (three), repeat check, [service address, type description], audit
// entry (key, clock, insert), record write.
QList<Statement> floorStatements(bool xml, const QString& chosenItem, const ConsultationRecord& record) {
    QList<Statement> s;
    s.append({QStringLiteral("Select c.str_nome, c.str_cep, c.str_fone1, c.str_rg, c.str_codigocliente, c.str_email, "
                             "c.d_nascimento from tbl_clientefisico c where c.str_cic = :str_cic"),
              {{QStringLiteral("str_cic"), kDigits}},
              false});
    s.append({QStringLiteral("select o.n_codigogrupoacesso from tbl_operador o where o.n_codigooperador = "
                             ":n_codigooperador"),
              {{QStringLiteral("n_codigooperador"), kOperator}},
              false});
    s.append({QStringLiteral("select T.n_codigoterminal, T.str_descricao from TBL_CADASTROTERMINAL T where "
                             "t.str_descricao = :str_descricao"),
              {{QStringLiteral("str_descricao"), ComputerName()}},
              true});
    s.append({QStringLiteral("select Max(h.n_codigohistorico) as codigohistorico from tbl_historico h where "
                             "h.n_codigooperacao = 188 and h.n_codigooperador = :n_codigooperador and "
                             "h.n_codigoterminal = :n_codigoterminal"),
              {{QStringLiteral("n_codigooperador"), kOperator}, {QStringLiteral("n_codigoterminal"), 0}},
              true});
    const QString prefix = QStringLiteral("CPF/CNPJ:") + kDocument + QStringLiteral("|Consulta:") + chosenItem + u'|';
    s.append({QStringLiteral("select count(*) as qd from tbl_log_auditoria l where l.dados like :dados escape '\\' "
                             "and l.dh_acao between (current_timestamp - 0.0416) and current_timestamp"),
              {{QStringLiteral("dados"), literalLike(prefix + QStringLiteral("Resultado:Consultado"))}},
              false});
    if (xml) {
        s.append({QStringLiteral("select STR_RESPOTA from TBL_CONFIGURACAO where N_CODIGOCONFIGURACAO = "
                                 ":CodigoConfiguracao"),
                  {{QStringLiteral("CodigoConfiguracao"), QVariant::fromValue(qint16(1077))}},
                  false});
        s.append({QStringLiteral("select t.str_descricao from tbl_tarifa_consulta_scpc t where t.str_codigo_scpc = "
                                 ":str_codigo_scpc"),
                  {{QStringLiteral("str_codigo_scpc"), QStringLiteral("222")}},
                  false});
    }
    s.append({QStringLiteral("Select RN_ID_SEQUENCIAL from STD_GENERATOR_ID_CHAR(:str_nome_tabela, "
                             ":str_chave_primaria, '' );"),
              {{QStringLiteral("str_nome_tabela"), QStringLiteral("TBL_LOG_AUDITORIA")},
               {QStringLiteral("str_chave_primaria"), QStringLiteral("ID_LOG")}},
              false});
    s.append({QStringLiteral("select current_timestamp as DataHora, current_date as Data, current_time as Hora from "
                             "rdb$database"),
              {},
              false});
    // The entry takes the key drawn two statements before and the clock read just before.
    s.append({QStringLiteral("insert into TBL_LOG_AUDITORIA (ID_LOG, OPERACAO, DADOS, N_CODIGOOPERADOR, N_CODIGOGRUPO, "
                             "DH_ACAO, Estacao, Modulo, N_CODIGOHISTORICO, STR_FORMULARIO) values (:ID_LOG, 'O', "
                             ":DADOS, :N_CODIGOOPERADOR, :N_CODIGOGRUPO, :DH_ACAO, :Estacao, 'Consulta SCPC', "
                             ":N_CODIGOHISTORICO, 'frmSerasa')"),
              {{QStringLiteral("ID_LOG"), 0},
               {QStringLiteral("DADOS"), prefix + QStringLiteral("Resultado:Consultado|") +
                                             (xml ? QStringLiteral("Via:XML|") : QStringLiteral("Via:Sock|"))},
               {QStringLiteral("N_CODIGOOPERADOR"), QVariant::fromValue(qint16(kOperator))},
               {QStringLiteral("N_CODIGOGRUPO"), 3},
               {QStringLiteral("DH_ACAO"), QVariant()},
               {QStringLiteral("Estacao"), ComputerName()},
               {QStringLiteral("N_CODIGOHISTORICO"), 0}},
              false});
    QStringList columns;
    s.append({recordUpdate(columns), recordValues(record), false});
    return s;
}

// The floor: every statement alone on its own connection. With grouped, the statements the module
// runs on one connection share one here too (the audit context's three), the stricter reference.
void runFloor(const QString& database, const QList<Statement>& statements, bool grouped = false) {
    QVariant key, clock;
    for (qsizetype i = 0; i < statements.size();) {
        QList<Statement> batch{statements[i++]};
        while (grouped && i < statements.size() && statements[i].sharesConnection)
            batch.append(statements[i++]);
        for (Statement& s : batch) {
            if (s.sql.startsWith(QStringLiteral("insert into TBL_LOG_AUDITORIA"))) {
                s.params[0].second = key;
                s.params[4].second = clock;
            }
        }
        const QList<QVariant> firsts = runOnOneConnection(database, batch);
        for (qsizetype j = 0; j < batch.size(); ++j) {
            if (batch[j].sql.contains(QStringLiteral("STD_GENERATOR_ID_CHAR")))
                key = firsts[j];
            else if (batch[j].sql.contains(QStringLiteral("rdb$database")))
                clock = firsts[j];
        }
    }
}

// --- the bureau's exchange alone, through bare Qt clients -----------------------------------------

qsizetype barePost(QNetworkAccessManager& manager, const QString& address, const QByteArray& body) {
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("SOAPAction", "\"\"");
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished())
        qFatal("bare post: no answer from the sandbox");
    const qsizetype size = reply->readAll().size();
    reply->deleteLater();
    return size;
}

qsizetype bareSocket(quint16 port, const QString& line) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(kWaitMs))
        qFatal("bare socket: no connection");
    socket.write(line.toLatin1() + "\r\n");
    QByteArray received;
    qsizetype end = -1;
    while ((end = received.indexOf('\r')) < 0) {
        if (!socket.waitForReadyRead(kWaitMs))
            qFatal("bare socket: no answer");
        received += socket.readAll();
    }
    socket.disconnectFromHost();
    return end;
}

// --- one channel's run ----------------------------------------------------------------------------

struct Channel {
    QString name;
    QString code;
    bool xml = false;
    ConsultationRun run;
    HeadlessView view;
    QList<Statement> floor;
    std::function<qsizetype()> exchange;
    QList<double> consultationMs, exchangeMs, oursMs, floorMs, groupedMs;
};

void start(Channel& c) {
    c.run = ConsultationRun{};
    c.view = HeadlessView{};
    StartRun(c.run, c.view,
             {QStringLiteral("1"), QString::number(kOperator), kAlias, QString(), QStringLiteral("Consulta"),
              QStringLiteral("1")});
    c.view.SetDocumentText(kDocument);
    for (int i = 0; i < c.view.m_items.size(); ++i)
        if (c.view.m_items[i].startsWith(c.code + QStringLiteral(" - ")))
            c.view.ChooseQueryType(i);
    QueryTypeChosen(c.run, c.view);
    if (c.run.QueryTypes.Current().str_codigo_scpc != c.code)
        qFatal("type %s is not in the catalogue", qPrintable(c.code));
}

// "Consultar" and the confirmed decision; dies on anything but a performed consultation written.
void consultAndDecide(Channel& c, const QStringList& alerts) {
    c.run.wUmClick = false;
    c.run.DecisionWritten = false;
    c.view.m_page = WorkflowPage::Input;
    ConsultarClicked(c.run, c.view);
    if (c.view.m_page != WorkflowPage::Decision)
        qFatal("%s: the consultation was not performed: %s", qPrintable(c.name), qPrintable(alerts.join(u'\n')));
    if (!RecordDecision(c.run, c.view, QStringLiteral("Liberado"), QStringLiteral("L")))
        qFatal("%s: the decision was not written: %s", qPrintable(c.name), qPrintable(alerts.join(u'\n')));
}

// Where the time goes: the consultation's steps one by one, as the pipeline calls them, each timed.
void breakdown(Channel& c, int rounds, const std::function<void()>& clearAudit) {
    const QString& db = c.run.Launch().DatabaseName;
    const QString item = c.view.ChosenQueryTypeText();
    const QString prefix = AuditPrefix(kDocument, item);
    QMap<QString, QList<double>> steps;
    QStringList order;
    QElapsedTimer t;
    const auto step = [&](const QString& name, const std::function<void()>& work) {
        t.start();
        work();
        steps[name] << t.nsecsElapsed() / 1e6;
        if (!order.contains(name))
            order << name;
    };
    for (int i = 0; i < rounds; ++i) {
        clearAudit();
        AuditContext audit;
        step(QStringLiteral("customer lookup"),
             [&] { LookUpCustomer(db, QStringLiteral("52998224725"), true, c.run.Complement, c.run.CustomerCode); });
        step(QStringLiteral("audit context"), [&] { audit = ResolveAuditContext(kOperator, db); });
        step(QStringLiteral("repeat check"),
             [&] { RecentlyConsulted(prefix + QStringLiteral("Resultado:Consultado"), db); });
        step(QStringLiteral("channel (exchange, report, its statements)"), [&] {
            c.run.wUmClick = false;
            c.xml ? ConsultViaXml(c.run, c.view) : ConsultarSocket(c.run, c.view);
        });
        step(QStringLiteral("bare exchange"), [&] { c.exchange(); });
        step(QStringLiteral("audit entry"), [&] {
            WriteAuditLog(kOperator, prefix + QStringLiteral("Resultado:Consultado|"), db, audit.Station,
                          audit.HistoryCode, audit.AccessGroup);
        });
        step(QStringLiteral("record write"), [&] { WriteConsultationRecord(c.run.Record, 1, db); });
    }
    std::printf("%s steps (medians, ms):\n", qPrintable(c.name));
    for (const QString& name : order)
        std::printf("  %-45s %8.2f\n", qPrintable(name), median(steps[name]));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("BENCH.FDB"));
    if (QProcess::execute(QStringLiteral(SCPC_SOURCE_DIR "/scripts/make-db"), {database}) != 0)
        qFatal("cannot build the demo database");
    QDir::setCurrent(dir.path());
    {
        QFile ini(QStringLiteral("FDConnectionDefs_%1.ini").arg(kAlias));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write the connection file");
        ini.write(QStringLiteral("[%1]\r\nDatabase=%2\r\nServer=\r\nUser_Name=SYSDBA\r\nPassword=\r\n")
                      .arg(kAlias, database)
                      .toUtf8());
    }
    QDir(dir.path()).mkdir(QStringLiteral("programa"));
    const ScopedProgramDirectory programDir(dir.filePath(QStringLiteral("programa")));

    QProcess sandbox;
    sandbox.start(QStringLiteral(SCPC_BINARY_DIR "/bureau-sandbox"),
                  {QStringLiteral("--answers"), QStringLiteral(SCPC_SOURCE_DIR "/tools/bureau-sandbox/answers"),
                   QStringLiteral("--exit-with-stdin")});
    quint16 httpPort = 0, tcpPort = 0;
    for (bool ready = false; !ready;) {
        if (!sandbox.waitForReadyRead(kWaitMs))
            qFatal("bureau-sandbox did not start (build the bureau-sandbox target first)");
        while (sandbox.canReadLine()) {
            const QList<QByteArray> parts = sandbox.readLine().trimmed().split(' ');
            if (parts.size() == 2 && parts[0] == "http")
                httpPort = parts[1].toUShort();
            if (parts.size() == 2 && parts[0] == "tcp")
                tcpPort = parts[1].toUShort();
            ready = ready || parts[0] == "ready";
        }
    }
    if (httpPort == 0 || tcpPort == 0)
        qFatal("bureau-sandbox announced no HTTP or no socket port");
    const QString address = QStringLiteral("http://127.0.0.1:%1/spcaxml").arg(httpPort);
    const QString config =
        QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = :v where N_CODIGOCONFIGURACAO = :c");
    exec(database, config, {{QStringLiteral("v"), address}, {QStringLiteral("c"), 1077}});
    exec(database, config, {{QStringLiteral("v"), QStringLiteral("127.0.0.1")}, {QStringLiteral("c"), 128}});
    exec(database, config, {{QStringLiteral("v"), QString::number(tcpPort)}, {QStringLiteral("c"), 129}});

    // Stores keep the host's database open all day (the host program is attached to it), so a new
    // connection finds the database already open. Without this attachment the embedded engine would
    // close the file after every statement and reopen it on the next connect, and that reopening would
    // swamp both figures.
    QSqlDatabase held = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-held"));
    held.setDatabaseName(database);
    held.setUserName(QStringLiteral("SYSDBA"));
    if (qEnvironmentVariableIsEmpty("BENCH_COLD") && !held.open())
        qFatal("cannot open %s", qPrintable(database));

    QStringList alerts;
    ScopedAlertPresenter alertGuard(
        [&alerts](QObject*, const QString& message, const QString&) { alerts.append(message); });
    ScopedComplementFactory complementGuard(
        [](QObject*, const ComplementWindowRequest&, ComplementData&) { return true; });
    ScopedConfirmationFactory confirmationGuard([](QObject*, const QString&) { return true; });
    ScopedReportPause noPause(0);
    // A fresh audit log before each consultation: the repeat block would refuse the second one.
    const auto clearAudit = [&] { exec(database, QStringLiteral("delete from TBL_LOG_AUDITORIA")); };

    QNetworkAccessManager bareManager;
    Channel channels[2];
    channels[0].name = QStringLiteral("xml");
    channels[0].code = QStringLiteral("222");
    channels[0].xml = true;
    channels[1].name = QStringLiteral("socket");
    channels[1].code = QStringLiteral("205");
    for (Channel& c : channels) {
        start(c);
        // Warm-up: the server's date gets cached, the transports made, the request and record known.
        clearAudit();
        consultAndDecide(c, alerts);
        clearAudit();
        const auto before = engineCounters(database);
        consultAndDecide(c, alerts);
        const auto after = engineCounters(database);
        // The counters' own connection and transaction are in the difference once.
        const qint64 connections = after.first - before.first - 1;
        const qint64 statements = after.second - before.second - 1;
        c.floor = floorStatements(c.xml, c.view.ChosenQueryTypeText(), c.run.Record);
        std::printf("%s consultation: %lld statements on %lld connections; bare floor: %lld statements, each on its "
                    "own connection\n",
                    qPrintable(c.name), static_cast<long long>(statements), static_cast<long long>(connections),
                    static_cast<long long>(c.floor.size()));
        if (statements != c.floor.size())
            std::printf("  warning: the floor's statement list does not match what the consultation ran\n");
        if (c.xml) {
            const QByteArray body = BuildSpcaXmlRequest(XmlRequestInputFor(c.run)).toUtf8();
            c.exchange = [&bareManager, address, body] { return barePost(bareManager, address, body); };
        } else {
            const QString line = c.run.Socket.RequisicaoSocket;
            c.exchange = [tcpPort, line] { return bareSocket(tcpPort, line); };
        }
        c.exchange();
        clearAudit();
        const auto floorBefore = engineCounters(database);
        runFloor(database, c.floor);
        const auto floorAfter = engineCounters(database);
        std::printf("  engine counters over the floor: %lld attachments, %lld transactions\n",
                    static_cast<long long>(floorAfter.first - floorBefore.first - 1),
                    static_cast<long long>(floorAfter.second - floorBefore.second - 1));
    }

    if (qEnvironmentVariableIsSet("BENCH_BREAKDOWN")) {
        for (Channel& c : channels)
            breakdown(c, rounds, clearAudit);
        sandbox.kill();
        sandbox.waitForFinished();
        return 0;
    }

    // Interleaved rounds, so that every figure meets the same machine load.
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        for (Channel& c : channels) {
            clearAudit();
            t.start();
            consultAndDecide(c, alerts);
            const double consultation = t.nsecsElapsed() / 1e6;
            t.restart();
            c.exchange();
            const double exchange = t.nsecsElapsed() / 1e6;
            clearAudit();
            t.restart();
            runFloor(database, c.floor);
            c.floorMs << t.nsecsElapsed() / 1e6;
            clearAudit();
            t.restart();
            runFloor(database, c.floor, true);
            c.groupedMs << t.nsecsElapsed() / 1e6;
            c.consultationMs << consultation;
            c.exchangeMs << exchange;
            c.oursMs << consultation - exchange;
        }
    }
    sandbox.kill();
    sandbox.waitForFinished();

    std::printf("rounds: %d (medians, ms)\n", rounds);
    for (const Channel& c : channels) {
        std::printf("%s: whole consultation %.2f, bureau exchange (bare client) %.2f, ours (per-round "
                    "difference) %.2f, bare floor %.2f\n",
                    qPrintable(c.name), median(c.consultationMs), median(c.exchangeMs), median(c.oursMs),
                    median(c.floorMs));
        // The module runs the audit context's three statements on one connection; a floor that does
        // the same is the stricter reference for our own code (not the budgeted one).
        std::printf("%s: floor on the module's own connections %.2f, ours against it %.2f\n", qPrintable(c.name),
                    median(c.groupedMs), median(c.oursMs) / median(c.groupedMs));
    }
    for (const Channel& c : channels)
        std::printf("ratio consultation-%s/bare-floor: %.2f (budget 1.2)\n", qPrintable(c.name),
                    median(c.oursMs) / median(c.floorMs));
    return 0;
}
