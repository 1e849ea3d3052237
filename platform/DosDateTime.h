#pragma once

#include <QDateTime>
#include <QString>

// 32-bit DOS date-time stamps in local time (2-second steps, years 1980 to 2107): the cache index
// and the playlist file age compare them.
namespace dosdatetime {

qint32 FromDateTime(const QDateTime& local);
QDateTime ToDateTime(qint32 stamp);
// The last-change time of a file as a stamp; -1 when the file does not exist.
qint32 FileAge(const QString& path);

} // namespace dosdatetime
