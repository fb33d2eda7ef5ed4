/*
 * Reads and writes one station setting through a QSettings opened afresh for each call, in the
 * user's INI file unless PreferencesFile names another.
 */
#include "views/StationPreferences.h"

#include <QSettings>
#include <memory>

namespace scpc {

namespace {

const QString kZoomKey = QStringLiteral("relatorio/zoom");

QString& PreferencesFile() {
    static QString file;
    return file;
}

std::unique_ptr<QSettings> Open() {
    if (!PreferencesFile().isEmpty())
        return std::make_unique<QSettings>(PreferencesFile(), QSettings::IniFormat);
    // An INI file in the user's configuration folder, on every system alike.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ConsultaSCPC"),
                                       QStringLiteral("estacao"));
}

} // namespace

ScopedPreferencesFile::ScopedPreferencesFile(const QString& file) : ScopedSeam(PreferencesFile(), file) {}

int StationPreferences::ReportZoom() {
    bool ok = false;
    // Text that is no number clears ok, and zero or a negative is refused: "abc", 0 and -50 all
    // give 100, while 150 is returned unchanged.
    const int percent = Open()->value(kZoomKey, 100).toInt(&ok);
    return ok && percent > 0 ? percent : 100;
}

void StationPreferences::SetReportZoom(int percent) {
    Open()->setValue(kZoomKey, percent);
}

} // namespace scpc
