#include "controller/FailureText.h"

#include "controller/ScpcError.h"

#include <new>
#include <system_error>

namespace scpc {

namespace {

// Kept free of allocations: it is shown when memory has just run out.
const QString kOutOfMemory =
    QStringLiteral("A memória do computador acabou e a operação foi interrompida. Feche outros programas e tente "
                   "novamente; se continuar, reinicie o computador e avise o suporte.");

const QString kSupportHint = QStringLiteral("Tente novamente; se continuar, avise o suporte.");

QString WithCause(const char* what) {
    const QString cause = QString::fromUtf8(what ? what : "").trimmed();
    return cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause);
}

} // namespace

QString FailureText(std::exception_ptr failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ScpcError& error) {
        return error.message();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const std::system_error& error) {
        // Threads, files, handles: the system refused the module something it needed, usually for lack
        // of memory or of resources taken by other programs.
        return QStringLiteral("O sistema operacional recusou um recurso ao módulo%1 e a operação foi interrompida. "
                              "Feche outros programas e tente novamente; se continuar, avise o suporte.")
            .arg(WithCause(error.what()));
    } catch (const std::exception& error) {
        return QStringLiteral("Houve uma falha interna inesperada no módulo%1 e a operação foi interrompida. %2")
            .arg(WithCause(error.what()), kSupportHint);
    } catch (...) {
    }
    return QStringLiteral("Houve uma falha interna inesperada no módulo e a operação foi interrompida. ") +
           kSupportHint;
}

QString FailureText() {
    return FailureText(std::current_exception());
}

} // namespace scpc
