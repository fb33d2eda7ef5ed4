#include "views/Formatar.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace scpc {

void Formatar(QObject* Obj, TFormato Formato, const QString& Extra) {
    // The edit is guarded: a queued call may run after the window that owned it is gone.
    auto apply = [edit = QPointer<QLineEdit>(qobject_cast<QLineEdit*>(Obj)), Formato, Extra] {
        if (!edit)
            return;
        edit->setText(FormatarTexto(edit->text(), Formato, Extra));
        edit->setCursorPosition(edit->text().size());
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        apply();
    else
        QMetaObject::invokeMethod(app, apply, Qt::QueuedConnection);
}

} // namespace scpc
