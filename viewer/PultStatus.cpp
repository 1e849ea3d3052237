/*
 * Builds the play panel's status text: a paused message, or the item count and the time left until
 * the next step. RemainingMs takes the time since the last image from the interval.
 * RemainingTimeText shows that span as a clock time in the locale's long format, with the
 * time-zone field removed by LongTimeFormatWithoutZone.
 */
#include "PultStatus.h"

#include <QTime>
#include <cstdlib>

namespace {
constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;
} // namespace

QString PultPlayingText(int count) {
    return QStringLiteral("Playing ") + QString::number(count) + QStringLiteral(" items");
}

QString PultPausedText() {
    return QStringLiteral("Paused");
}

QString PultStatusText(bool playing, int count, qint64 remainingMs, const QLocale& locale) {
    if (!playing)
        return PultPausedText();
    return QString::number(count) + QStringLiteral(" items / ") + RemainingTimeText(remainingMs, locale);
}

qint64 RemainingMs(qint64 intervalMs, const QDateTime& lastImageTime, const QDateTime& now) {
    return intervalMs - lastImageTime.msecsTo(now);
}

QString RemainingTimeText(qint64 remainingMs, const QLocale& locale) {
    // A negative value counts by its size, and the part below a second is dropped: -25400 ms
    // becomes 25000 ms.
    const qint64 wholeSeconds = std::abs(remainingMs) / 1000 * 1000;
    // Wraps at a day so the value fits a QTime: 90000000 ms shows as 1:00:00.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(wholeSeconds % MsPerDay));
    return locale.toString(time, LongTimeFormatWithoutZone(locale));
}

QString LongTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Quote marks are copied too, and a t between them stays as literal text.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        // A run of t letters is one zone field, so the whole run is skipped.
        while (i + 1 < format.size() && format.at(i + 1) == u't')
            ++i;
        // The zone may stand in brackets of its own: "H:mm:ss (t)".
        if (out.endsWith(u'(') && i + 1 < format.size() && format.at(i + 1) == u')') {
            out.chop(1);
            ++i;
        }
        // One gap goes with it: the blanks before it, else those after it.
        if (!out.isEmpty() && out.back().isSpace()) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
        } else {
            while (i + 1 < format.size() && format.at(i + 1).isSpace())
                ++i;
        }
    }
    // For example, "HH:mm:ss t" loses its blank before the zone, and "t HH:mm" loses the blank
    // after it, giving "HH:mm:ss" and "HH:mm".
    return out.trimmed();
}
