#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

namespace scpc::test {

// A window's control found by its name, as the operator's tools and the layout know it. A control
// that is missing or of another kind fails the test at once (Qt Test reports the exception).
template <typename T>
T* control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name + " of the expected kind");
    return found;
}

} // namespace scpc::test
