#pragma once

#include "controller/ScopedSeam.h"

#include <QString>

namespace scpc {

// What the operator of this station chose for themselves: kept in the user's own settings file, never in
// the host's database, so it follows the person at this computer and no other station.
class StationPreferences {
public:
    StationPreferences() = delete;

    // The report's zoom in percent; 100 when none was kept.
    static int ReportZoom();
    static void SetReportZoom(int percent);
};

// Keeps the preferences in `file` (an INI file) while it lives: tests, which must not touch the user's own.
class ScopedPreferencesFile : ScopedSeam<QString> {
public:
    explicit ScopedPreferencesFile(const QString& file);
};

} // namespace scpc
