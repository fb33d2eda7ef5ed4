#pragma once

#include <QString>

class QWidget;

namespace scpc {

// Plays the operator for an unattended demo: once the main window is up it clicks "Consultar", answers
// the complement window with "Prosseguir", waits for the decision page and records decision ("L" or
// "B"), confirming it. An alert (a refused repeat, a failed consultation) is acknowledged and the
// window is closed without a decision, as an operator walking away would. Everything goes through
// the windows' own controls, with synthesized clicks. Does nothing for any other decision text.
void StartDemoDriver(QWidget* mainWindow, const QString& decision);

} // namespace scpc
