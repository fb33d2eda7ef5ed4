#pragma once

#include <QString>

namespace scpc {

// The report page "Resposta.html" being written. Renderers write whole lines through it; it never
// escapes anything itself: fixed HTML goes in as written, and values from outside (the bureau's answer,
// database text) must pass through Escape() first.
class ReportPage {
public:
    virtual ~ReportPage() = default;
    virtual void WriteLine(const QString& line) = 0;

    static QString Escape(const QString& value) { return value.toHtmlEscaped(); }
};

} // namespace scpc
