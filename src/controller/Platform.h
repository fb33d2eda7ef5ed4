#pragma once

#include "controller/ScopedSeam.h"

#include <QByteArray>
#include <QString>

namespace scpc {

// The station's computer name as the host knows it: at most 15 characters.
QString ComputerName();

// The folder that holds the program file, without a trailing separator.
QString ProgramDirectory();

// The parent of the program's folder, with a trailing separator: the database folder "BANCO DE DADOS"
// and its logos live beside the program's folder.
QString ProgramParentDirectory();

// The report logos' folder: the program's parent folder + "BANCO DE DADOS/Logos/".
QString LogoDirectory();

// Reads a whole file that must be a regular file: a FIFO or a device is refused without waiting on it,
// and so is a file larger than maxBytes. On failure returns false and puts the reason in error.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& content, QString& error);

// A whole-number setting from the environment variable `name` (blanks around it ignored): its value
// when it lies in [lowest, highest], else `fallback`.
qint64 NumberSetting(const char* name, qint64 lowest, qint64 highest, qint64 fallback);

// For tests and benchmarks that run the program's code from somewhere else: the program folder is the
// given one while the guard lives (an empty one means the real folder).
class ScopedProgramDirectory : ScopedSeam<QString> {
public:
    explicit ScopedProgramDirectory(const QString& directory);
};

} // namespace scpc
