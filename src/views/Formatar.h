#pragma once

#include "controller/Controller.Format.h"

#include <QString>

class QObject;

namespace scpc {

// Re-formats an edit while it is typed: its text becomes FormatarTexto(text, Formato, Extra) and the caret
// goes to the end. Any other object is left alone. Called on the user-interface thread (every typing
// handler is) it takes effect before returning; from another thread it is queued to the user-interface
// thread.
void Formatar(QObject* Obj, TFormato Formato, const QString& Extra = {});

} // namespace scpc
