#pragma once
// Opening a file for reading only when it is a regular file. A FIFO, a device
// or a folder named as a preset or firmware file would block the open or the
// read (or never end); such a path is refused at once instead.
#include <QFile>
#include <QString>

namespace platform {

// Opens `path` for reading into `file` when it names a regular file. On
// failure `file` stays closed and `error`, when given, says why.
bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                     QString* error = nullptr);

} // namespace platform
