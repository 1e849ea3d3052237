#pragma once

#include <QDateTime>
#include <QString>

// 32-bit DOS date-time stamps in local time (2-second steps, years 1980 to 2107): the cache index
// and the playlist file age compare them. High half the date (bits 15-9 year - 1980, 8-5 month,
// 4-0 day), low half the time (bits 15-11 hour, 10-5 minute, 4-0 seconds / 2). Years from 2044
// on set the top bit, so those stamps are negative; they are compared as signed integers.
namespace dosdatetime {

// Odd seconds and milliseconds are cut off; 0 for an invalid time or a year outside 1980 to 2107.
qint32 FromDateTime(const QDateTime& local);
// An invalid QDateTime when a field is out of range (month 0, hour 24, ...).
QDateTime ToDateTime(qint32 stamp);
// The last-change time of a file as a stamp; -1 when there is no such file (a folder is none)
// or its time cannot be written as a stamp.
qint32 FileAge(const QString& path);

} // namespace dosdatetime
