#include "workflow/Launch.h"

#include "controller/Controller.Tools.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"
#include "controller/FormatSettings.h"

namespace scpc {

const QString kSingleInstanceName = QStringLiteral("Tavrino - Consulta SCPC");
const QString kSecondInstanceMessage =
    QStringLiteral("O Sistema Tavrino - Consulta SCPC, está aberto em outra chamada!!!");
const QString kRefusalMessage =
    QStringLiteral("Este executável só pode ser chamado de dentro do sistema Tavrino, execução Interrompida!!!");

StartupRefused::StartupRefused() : ScpcError(kRefusalMessage) {}

LaunchContext ReadLaunchArguments(const QStringList& arguments) {
    LaunchContext context;
    if (arguments.value(0).isEmpty())
        return context;
    context.StoreCode = StrToInt(arguments.value(0));
    context.OperatorCode = StrToInt(arguments.value(1));
    context.DatabaseName = arguments.value(2);
    context.Document = arguments.value(3);
    context.Mode = arguments.value(4);
    context.ConsultationId = StrToInt(arguments.value(5));
    context.ModeData = arguments.value(6);
    return context;
}

bool FindOperator(LaunchContext& context) {
    auto connection = TConnection::CreateConnection(context.DatabaseName);
    const auto rows = connection->Select(
        QStringLiteral("SELECT a.n_codigooperador, b.str_nome, b.f_funcionario  \n"
                       "FROM tbl_operador a  \n"
                       "LEFT JOIN tbl_funcionario b ON a.n_codigofuncionario = b.n_codigofuncionario  \n"
                       "where a.n_codigooperador = :operador "),
        {{QStringLiteral("operador"), context.OperatorCode}});
    if (rows.isEmpty() || rows.first().value(QStringLiteral("N_CODIGOOPERADOR")).isNull())
        return false;
    context.OperatorName = rows.first().value(QStringLiteral("STR_NOME")).toString();
    return true;
}

QString StoreName(const LaunchContext& context) {
    auto connection = TConnection::CreateConnection(context.DatabaseName);
    const auto rows =
        connection->Select(QStringLiteral("SELECT l.str_razaosocial \n"
                                          "FROM TBL_LOJA L \n"
                                          "  LEFT JOIN tbl_cidade c ON l.str_codigocidade = c.str_codigocidade \n"
                                          "WHERE L.STR_Excluido = 'N' \n"
                                          "  AND L.n_codigoloja = :n_codigoloja "),
                           {{QStringLiteral("n_codigoloja"), context.StoreCode}});
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

StartupSettings LoadStartupSettings(const QString& DatabaseName) {
    // Read in this order, each on its own connection, as the host's other modules do.
    StartupSettings settings;
    settings.DefaultScoreCode = ReadConfigText(130, DatabaseName).left(2);
    settings.MemberCode = ReadConfigText(126, DatabaseName);
    settings.SocketPassword = ReadConfigText(127, DatabaseName);
    settings.XmlPassword = ReadConfigText(1391, DatabaseName);
    // The logo number lives in one byte.
    settings.PartnerLogo = static_cast<quint8>(ReadConfigFloat(421, DatabaseName));
    settings.SocketHost = ReadConfigText(128, DatabaseName);
    settings.SocketPort = ReadConfigText(129, DatabaseName);
    return settings;
}

DocumentPrefill PrefillFor(const QString& document) {
    const QString d = document.trimmed();
    if (d.size() == 14)
        return {QStringLiteral("J"), Copy(d, 1, 2) + u'.' + Copy(d, 3, 3) + u'.' + Copy(d, 6, 3) + u'/' +
                                         Copy(d, 9, 4) + u'-' + Copy(d, 13, 2)};
    if (d.size() == 11)
        return {QStringLiteral("F"),
                Copy(d, 1, 3) + u'.' + Copy(d, 4, 3) + u'.' + Copy(d, 7, 3) + u'-' + Copy(d, 10, 2)};
    return {};
}

} // namespace scpc
