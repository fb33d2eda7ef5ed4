#pragma once

#include "controller/ScpcError.h"
#include "model/LaunchContext.h"
#include "model/StartupSettings.h"

#include <QString>
#include <QStringList>

namespace scpc {

// A start the host did not make (no arguments, operator -1 or unknown): the module refuses to run.
class StartupRefused : public ScpcError {
public:
    StartupRefused();
};

extern const QString kSingleInstanceName;
extern const QString kSecondInstanceMessage;
extern const QString kRefusalMessage;

// Reads the positional arguments (without the program name). Arguments 1, 2 and 6 must be integers
// once argument 1 is given; a bad one raises ScpcError with the conversion message.
LaunchContext ReadLaunchArguments(const QStringList& arguments);

// Looks the operator up; on success fills OperatorName.
bool FindOperator(LaunchContext& context);

// The store's company name, or "" when the store is unknown or excluded.
QString StoreName(const LaunchContext& context);

StartupSettings LoadStartupSettings(const QString& DatabaseName);

// The launch document shown in the document field: "99.999.999/9999-99" for 14 characters,
// "999.999.999-99" for 11, nothing otherwise.
struct DocumentPrefill {
    QString PersonKind; // "F" or "J"; empty when the document is not prefilled
    QString Text;
};
DocumentPrefill PrefillFor(const QString& document);

} // namespace scpc
