/*
 * Turns the positional start arguments into a LaunchContext and fetches the operator, store and
 * settings behind them. ReadLaunchArguments has to come first, because the operator and store
 * lookups take their codes and the database name from the context it fills. LoadStartupSettings
 * needs only that database name, and PrefillFor works on the document text alone, without the
 * database.
 */
#include "workflow/Launch.h"

#include "controller/Controller.Format.h"
#include "controller/FormatSettings.h"
#include "dao/DAO.Launch.h"
#include "dao/DAO.Services.h"
#include "model/ConfigurationCodes.h"

namespace scpc {

const QString kSingleInstanceName = QStringLiteral("Tavrino - Consulta SCPC");
const QString kSecondInstanceMessage =
    QStringLiteral("O Sistema Tavrino - Consulta SCPC, está aberto em outra chamada!!!");
const QString kRefusalMessage =
    QStringLiteral("Este executável só pode ser chamado de dentro do sistema Tavrino, execução Interrompida!!!");

StartupRefused::StartupRefused() : ScpcError(kRefusalMessage) {}

LaunchContext ReadLaunchArguments(const QStringList& arguments) {
    LaunchContext context;
    // QStringList::value gives an empty string past the end of the list, so a missing first
    // argument and an empty one both end here with a default context.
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
    const std::optional<QString> name = LookUpOperatorName(context.OperatorCode, context.DatabaseName);
    // When no name is found, OperatorName stays as it was.
    if (!name)
        return false;
    context.OperatorName = *name;
    return true;
}

QString StoreName(const LaunchContext& context) {
    return LookUpStoreName(context.StoreCode, context.DatabaseName);
}

StartupSettings LoadStartupSettings(const QString& DatabaseName) {
    // Read in this order, each on its own connection, as the host's other modules do.
    StartupSettings settings;
    // Keeps at most the first two characters: "123" becomes "12", and a shorter value stays whole.
    settings.DefaultScoreCode = ReadConfigField(ConfigCode::DefaultScoreCode, DatabaseName).left(2);
    settings.MemberCode = ReadConfigField(ConfigCode::MemberCode, DatabaseName);
    settings.SocketPassword = ReadConfigText(ConfigCode::SocketPassword, DatabaseName);
    settings.XmlPassword = ReadConfigText(ConfigCode::XmlPassword, DatabaseName);
    // The logo number lives in one byte.
    settings.PartnerLogo = static_cast<quint8>(ReadConfigFloat(ConfigCode::PartnerLogo, DatabaseName));
    settings.SocketHost = ReadConfigField(ConfigCode::SocketHost, DatabaseName);
    settings.SocketPort = ReadConfigField(ConfigCode::SocketPort, DatabaseName);
    return settings;
}

DocumentPrefill PrefillFor(const QString& document) {
    // The length after trimming decides alone, and no check digit is tested: " 12345678901 " has
    // 11 characters left and becomes "123.456.789-01".
    const QString d = document.trimmed();
    // An alphanumeric CNPJ is shown as the field would have it typed, in capitals.
    if (d.size() == 14)
        return {QStringLiteral("J"), FormatarCNPJ(d.toUpper())};
    if (d.size() == 11)
        return {QStringLiteral("F"), FormatarCPF(d)};
    return {};
}

} // namespace scpc
