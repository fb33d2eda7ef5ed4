#include "workflow/Diagnostico.h"

#include "controller/Controller.Tools.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Diagnostico.h"
#include "dao/DAO.Launch.h"
#include "dao/DAO.Services.h"
#include "scpc/socket/SocketChannel.h"
#include "workflow/ChannelXml.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

namespace scpc {

namespace {

constexpr int kSocketHostCode = 128;
constexpr int kSocketPortCode = 129;

DiagnosticCheck Ok(const QString& name, const QString& detail) {
    return {name, CheckOutcome::Ok, detail};
}

DiagnosticCheck Failed(const QString& name, const QString& detail) {
    return {name, CheckOutcome::Failed, detail};
}

DiagnosticCheck NotChecked(const QString& name, const QString& why) {
    return {name, CheckOutcome::NotChecked, why};
}

// The way to the bureau's service: empty when it accepted the connection (and, with tls, completed the
// handshake under the standard certificate checks), else what went wrong. Nothing is written to it.
QString Probe(const QString& host, quint16 port, bool tls, int timeoutMs, bool& certificateRefused) {
    certificateRefused = false;
    if (!tls) {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        if (!socket.waitForConnected(timeoutMs))
            return socket.error() == QAbstractSocket::SocketTimeoutError
                       ? QStringLiteral("sem resposta em %1 segundos").arg(timeoutMs / 1000)
                       : socket.errorString();
        socket.abort();
        return QString();
    }
    if (!QSslSocket::supportsSsl())
        return QStringLiteral("o suporte a TLS (OpenSSL) não está instalado neste computador");
    QSslSocket socket;
    socket.connectToHostEncrypted(host, port);
    if (!socket.waitForEncrypted(timeoutMs)) {
        QStringList reasons;
        for (const QSslError& error : socket.sslHandshakeErrors())
            reasons.append(error.errorString());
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

DiagnosticCheck ConnectionFileCheck(const QString& alias, bool& usable) {
    const QString name = QStringLiteral("Arquivo de conexão");
    usable = false;
    const QString fileName = TConnection::ConnectionFileName(alias);
    const QString where = QDir::toNativeSeparators(QDir::currentPath());
    if (!QFileInfo::exists(fileName))
        return Failed(name, QStringLiteral("%1 não encontrado na pasta %2. Execute o diagnóstico na pasta do "
                                           "programa (a mesma de onde o sistema da loja inicia o módulo) e confira "
                                           "o nome do banco; sem o arquivo, o módulo cria um com valores padrão que "
                                           "podem não servir à loja.")
                                .arg(fileName, where));
    try {
        // Validates the alias; an existing file is left as it is.
        TConnection::EnsureConnectionFile(alias);
        const ConnectionDefinition def = TConnection::ReadConnectionFile(alias);
        if (def.Database.trimmed().isEmpty())
            return Failed(name, QStringLiteral("%1 não diz qual é o banco (chave Database da seção [%2]). Corrija "
                                               "o arquivo ou avise o suporte.")
                                    .arg(fileName, alias));
        usable = true;
        const QString server =
            def.Server.trimmed().isEmpty() ? QStringLiteral("banco local, sem servidor") : QStringLiteral("servidor ") + def.Server;
        return Ok(name, QStringLiteral("%1 na pasta %2 (%3, banco %4)").arg(fileName, where, server, def.Database));
    } catch (const ScpcError& error) {
        return Failed(name, error.message() + QStringLiteral(" Corrija o arquivo (ou as permissões dele) ou avise o "
                                                             "suporte."));
    }
}

DiagnosticCheck DatabaseCheck(const QString& alias, bool& reachable) {
    const QString name = QStringLiteral("Banco de dados");
    reachable = false;
    try {
        const QStringList missing = MissingHostObjects(alias);
        reachable = true;
        if (!missing.isEmpty())
            return Failed(name, QStringLiteral("conectado, mas faltam no banco: %1. Este não é o banco do sistema "
                                               "da loja ou ele está desatualizado: avise o suporte do sistema da loja.")
                                    .arg(missing.join(QStringLiteral(", "))));
        return Ok(name, QStringLiteral("conectado; as %1 tabelas e o procedimento que o módulo usa estão presentes")
                            .arg(HostObjectsUsed().size() - 1));
    } catch (const ScpcError& error) {
        // The connection's message says what to check.
        return Failed(name, error.message());
    }
}

DiagnosticCheck OperatorStoreCheck(const QString& alias) {
    const QString name = QStringLiteral("Operadores e lojas");
    try {
        // The very statements start-up runs, for codes no row has: they read every column start-up reads.
        LookUpOperatorName(-1, alias);
        LookUpStoreName(-1, alias);
        return Ok(name, QStringLiteral("tabelas de operadores, funcionários e lojas legíveis"));
    } catch (const ScpcError& error) {
        return Failed(name, error.message() + QStringLiteral(" Avise o suporte do sistema da loja: o módulo não "
                                                             "consegue identificar o operador nem a loja."));
    }
}

struct Settings {
    bool read = false;
    QString xmlAddress;
    QString socketHost;
    QString socketPort;
};

QList<DiagnosticCheck> SettingsChecks(const QString& alias, Settings& s) {
    const QString xmlName = QStringLiteral("Configuração 1077 (endereço da consulta XML)");
    const QString hostName = QStringLiteral("Configuração 128 (servidor da consulta por socket)");
    const QString portName = QStringLiteral("Configuração 129 (porta da consulta por socket)");
    try {
        s.xmlAddress = ReadConfigField(kXmlServiceAddressCode, alias);
        s.socketHost = ReadConfigField(kSocketHostCode, alias);
        s.socketPort = ReadConfigField(kSocketPortCode, alias);
        s.read = true;
    } catch (const ScpcError& error) {
        const QString why = QStringLiteral("a tabela de configurações não pôde ser lida: ") + error.message();
        return {Failed(xmlName, why), Failed(hostName, why), Failed(portName, why)};
    }

    QList<DiagnosticCheck> checks;
    const QString xmlProblem = XmlAddressProblem(s.xmlAddress);
    checks.append(xmlProblem.isEmpty() ? Ok(xmlName, ShownAddress(s.xmlAddress))
                                       : Failed(xmlName, xmlProblem + QStringLiteral(" Avise o suporte: cadastre na "
                                                                                     "configuração 1077 o endereço "
                                                                                     "do serviço XML do SCPC.")));

    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.:-]*[A-Za-z0-9])?$"));
    if (s.socketHost.isEmpty())
        checks.append(Failed(hostName, QStringLiteral("vazia. Avise o suporte: cadastre na configuração 128 o "
                                                      "servidor da consulta por socket do SCPC.")));
    else if (!hostPattern.match(s.socketHost).hasMatch())
        checks.append(Failed(hostName, QStringLiteral("'%1' não é um nome de servidor nem um endereço IP (espaços e "
                                                      "outros sinais não valem). Avise o suporte: corrija a "
                                                      "configuração 128.")
                                           .arg(s.socketHost)));
    else
        checks.append(Ok(hostName, s.socketHost));

    QString portProblem;
    if (s.socketPort.isEmpty()) {
        portProblem = QStringLiteral("vazia.");
    } else {
        try {
            if (PortaSocket(s.socketPort) == 0)
                portProblem = QStringLiteral("a porta 0 não vale.");
        } catch (const ScpcError&) {
            portProblem = QStringLiteral("'%1' não é um número de porta (de 1 a 65535).").arg(s.socketPort);
        }
    }
    checks.append(portProblem.isEmpty()
                      ? Ok(portName, s.socketPort)
                      : Failed(portName, portProblem + QStringLiteral(" Avise o suporte: cadastre na configuração "
                                                                      "129 a porta da consulta por socket do SCPC.")));
    return checks;
}

DiagnosticCheck XmlServiceCheck(const Settings& s, int timeoutMs) {
    const QString name = QStringLiteral("Conexão com o serviço XML");
    if (!s.read || !XmlAddressProblem(s.xmlAddress).isEmpty())
        return NotChecked(name, QStringLiteral("o endereço (configuração 1077) precisa ser corrigido antes"));
    const QUrl url(s.xmlAddress);
    const bool tls = url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    const QString where = QStringLiteral("%1:%2").arg(url.host()).arg(port);
    bool certificateRefused = false;
    const QString problem = Probe(url.host(), port, tls, timeoutMs, certificateRefused);
    if (problem.isEmpty())
        return Ok(name, tls ? QStringLiteral("%1 aceitou a conexão e o certificado é válido").arg(where)
                            : QStringLiteral("%1 aceitou a conexão").arg(where));
    if (certificateRefused)
        return Failed(name, QStringLiteral("%1 respondeu, mas o certificado não foi aceito: %2. Confira a data e a "
                                           "hora deste computador; se estiverem certas, avise o suporte.")
                                .arg(where, problem));
    return Failed(name, QStringLiteral("%1 não aceitou a conexão: %2. Verifique a conexão com a internet e se o "
                                       "firewall da loja libera esse endereço; se continuar, avise o suporte para "
                                       "conferir a configuração 1077.")
                            .arg(where, problem));
}

DiagnosticCheck SocketServiceCheck(const Settings& s, const QList<DiagnosticCheck>& settings, int timeoutMs) {
    const QString name = QStringLiteral("Conexão com o serviço por socket");
    if (!s.read || settings.value(1).Outcome != CheckOutcome::Ok || settings.value(2).Outcome != CheckOutcome::Ok)
        return NotChecked(name, QStringLiteral("o servidor e a porta (configurações 128 e 129) precisam ser "
                                               "corrigidos antes"));
    const quint16 port = PortaSocket(s.socketPort);
    const QString where = QStringLiteral("%1:%2").arg(s.socketHost).arg(port);
    bool certificateRefused = false;
    const QString problem = Probe(s.socketHost, port, false, timeoutMs, certificateRefused);
    if (problem.isEmpty())
        return Ok(name, QStringLiteral("%1 aceitou a conexão").arg(where));
    return Failed(name, QStringLiteral("%1 não aceitou a conexão: %2. Verifique a conexão com a internet e se o "
                                       "firewall da loja libera esse endereço e porta; se continuar, avise o suporte "
                                       "para conferir as configurações 128 e 129.")
                            .arg(where, problem));
}

DiagnosticCheck LogoCheck() {
    const QString name = QStringLiteral("Pasta de logotipos");
    const QString folder = QDir::toNativeSeparators(LogoDirectory());
    const QFileInfo info(LogoDirectory());
    if (!info.isDir())
        return Failed(name, QStringLiteral("%1 não encontrada. Reinstale o módulo com a pasta \"BANCO DE "
                                           "DADOS%2Logos\" ao lado da pasta do programa; sem ela o relatório sai "
                                           "sem logotipos.")
                                .arg(folder, QDir::separator()));
    if (!info.isReadable() || !info.isExecutable())
        return Failed(name, QStringLiteral("%1 existe, mas não pode ser lida por este usuário. Corrija as "
                                           "permissões da pasta.")
                                .arg(folder));
    return Ok(name, folder);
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
    QList<DiagnosticCheck> checks;
    bool fileUsable = false;
    checks.append(ConnectionFileCheck(alias, fileUsable));

    const QList<QString> databaseChecks = {
        QStringLiteral("Banco de dados"),
        QStringLiteral("Operadores e lojas"),
        QStringLiteral("Configuração 1077 (endereço da consulta XML)"),
        QStringLiteral("Configuração 128 (servidor da consulta por socket)"),
        QStringLiteral("Configuração 129 (porta da consulta por socket)"),
        QStringLiteral("Conexão com o serviço XML"),
        QStringLiteral("Conexão com o serviço por socket"),
    };
    bool reachable = false;
    if (fileUsable)
        checks.append(DatabaseCheck(alias, reachable));
    if (!reachable) {
        const QString why = fileUsable ? QStringLiteral("o banco de dados não respondeu")
                                       : QStringLiteral("o arquivo de conexão precisa ser corrigido antes");
        for (qsizetype i = fileUsable ? 1 : 0; i < databaseChecks.size(); ++i)
            checks.append(NotChecked(databaseChecks[i], why));
    } else {
        checks.append(OperatorStoreCheck(alias));
        Settings settings;
        const QList<DiagnosticCheck> settingChecks = SettingsChecks(alias, settings);
        checks.append(settingChecks);
        checks.append(XmlServiceCheck(settings, connectTimeoutMs));
        checks.append(SocketServiceCheck(settings, settingChecks, connectTimeoutMs));
    }
    checks.append(LogoCheck());
    return checks;
}

QString DiagnosticLine(const DiagnosticCheck& check) {
    QString outcome;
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
    return outcome + QStringLiteral(" - ") + check.Name + QStringLiteral(": ") + detail;
}

int RunDiagnostico(const QStringList& arguments, QTextStream& out) {
    if (arguments.size() != 1 || arguments.first().isEmpty()) {
        out << QStringLiteral("Uso: ConsultaSCPC %1 ALIAS (na pasta do programa, com o nome do banco que o "
                              "sistema da loja passa ao módulo)")
                   .arg(kDiagnosticOption)
            << Qt::endl;
        return 2;
    }
    const QList<DiagnosticCheck> checks = Diagnosticar(arguments.first());
    int problems = 0;
    for (const DiagnosticCheck& check : checks) {
        out << DiagnosticLine(check) << Qt::endl;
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
