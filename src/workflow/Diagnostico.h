#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace scpc {

// The health check the store's IT runs from the program's folder, `ConsultaSCPC --diagnostico ALIAS`:
// what the module needs before a consultation can work, checked one by one, each with what to do
// when it fails. Nothing is sent to the bureau: its services are only connected to (and, for https,
// the TLS handshake made with the standard certificate checks), then left. No password is printed.

inline const QString kDiagnosticOption = QStringLiteral("--diagnostico");

// How long the check waits for each of the bureau's services to accept a connection.
inline constexpr int kDiagnosticConnectMs = 10000;

enum class CheckOutcome { Ok, Failed, NotChecked };

struct DiagnosticCheck {
    QString Name;
    CheckOutcome Outcome = CheckOutcome::NotChecked;
    QString Detail; // what was found, or the problem and what to do
};

// Every check for the alias, in the order they are printed. The connection file is looked for in the
// current directory, the logos beside the program's folder, as the module does.
QList<DiagnosticCheck> Diagnosticar(const QString& alias, int connectTimeoutMs = kDiagnosticConnectMs);

// "OK", "FALHA" or "NÃO VERIFICADO", the check's name and its detail, on one line.
QString DiagnosticLine(const DiagnosticCheck& check);

// The command: arguments are those after the option. Prints one line per check and a closing line;
// gives the process's exit code: 0 when every check passed, 1 otherwise, 2 for a command without alias.
int RunDiagnostico(const QStringList& arguments, QTextStream& out);

// The problem with a configured XML service address, empty when it is well formed (http or https with
// a host).
QString XmlAddressProblem(const QString& address);

} // namespace scpc
