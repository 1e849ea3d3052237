/*
 * Converts between QDateTime and packed DOS stamps. FromDateTime and FileAge first bring the time
 * to local time, check the year range, then pack it; ToDateTime unpacks the fields and lets QDate
 * and QTime reject impossible values.
 */
#include "DosDateTime.h"

#include <QFileInfo>

namespace dosdatetime {

namespace {

bool InRange(const QDateTime& local) {
    const int year = local.date().year();
    return local.isValid() && year >= 1980 && year <= 2107;
}

qint32 Pack(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    // For 2024-03-15 10:30:45 the date is (44<<9)|(3<<5)|15 = 22639, and the time is
    // (10<<11)|(30<<5)|22 = 21462.
    const quint32 date = (quint32(d.year() - 1980) << 9) | (quint32(d.month()) << 5) | quint32(d.day());
    const quint32 time = (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
    // Year 2044 gives 64<<9, whose shift by 16 sets bit 31, so the cast makes the stamp negative.
    return static_cast<qint32>((date << 16) | time);
}

} // namespace

qint32 FromDateTime(const QDateTime& local) {
    // 0 decodes as month 0, so ToDateTime gives an invalid time for it.
    if (!local.isValid())
        return 0;
    const QDateTime inLocal = local.toLocalTime();
    return InRange(inLocal) ? Pack(inLocal) : 0;
}

QDateTime ToDateTime(qint32 stamp) {
    const quint32 bits = static_cast<quint32>(stamp);
    const int year = int(bits >> 25) + 1980;
    const int month = int((bits >> 21) & 0x0F);
    const int day = int((bits >> 16) & 0x1F);
    const int hour = int((bits >> 11) & 0x1F);
    const int minute = int((bits >> 5) & 0x3F);
    // The field can reach 31, giving 62 seconds, which QTime rejects.
    const int second = int(bits & 0x1F) * 2;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}

qint32 FileAge(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return -1;
    const QDateTime modified = info.lastModified().toLocalTime();
    // -1 holds month 15 in its bits, so it never decodes as a real stamp.
    return InRange(modified) ? Pack(modified) : -1;
}

} // namespace dosdatetime
