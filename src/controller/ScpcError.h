#pragma once

#include <QString>
#include <stdexcept>

namespace scpc {

// The module's one error type: a Portuguese message for the operator. Database, network, parse and
// conversion failures are turned into it where they happen, keeping the library's own text.
class ScpcError : public std::runtime_error {
public:
    explicit ScpcError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace scpc
