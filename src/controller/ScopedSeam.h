#pragma once

#include <utility>

namespace scpc {

// Puts a replacement into one of the program's replaceable pieces (a presenter, a display, a clock)
// and puts the previous one back when it goes out of scope, also when a test fails half-way and the
// stack unwinds. Guards nest: the innermost one wins while it lives.
template <typename T>
class ScopedSeam {
public:
    ScopedSeam(T& slot, T replacement) : m_slot(slot), m_previous(std::exchange(slot, std::move(replacement))) {}
    ~ScopedSeam() { m_slot = std::move(m_previous); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    T& m_slot;
    T m_previous;
};

} // namespace scpc
