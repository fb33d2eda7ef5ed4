#pragma once

#include <QString>

namespace scpc {

// The host's launch arguments, read once at window creation.
struct LaunchContext {
    int StoreCode = -1;
    int OperatorCode = -1;
    QString DatabaseName = QStringLiteral("NOVOBANCO");
    QString Document;
    QString Mode;
    int ConsultationId = 0;
    QString ModeData;
    QString OperatorName;
    QString PersonKind = QStringLiteral("F");
};

} // namespace scpc
