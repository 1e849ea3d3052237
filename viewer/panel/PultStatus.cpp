/*
 * Builds the play panel's status texts and keeps its countdown. RemainingTimeText shows the size
 * of the remaining time in whole seconds, as a time of day in the locale's long format with the
 * zone removed. MsToNextSecond tells when that text next changes. TPultCountdown anchors each new
 * LastImageTime to the monotonic clock once, then measures the interval from that anchor.
 */
#include "PultStatus.h"

#include <QElapsedTimer>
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
    // The value is cut to whole seconds before the wrap at a day: -25 400 ms reads 0:00:25, and 24
    // hours reads 0:00:00.
    const qint64 wholeSeconds = std::abs(remainingMs) / 1000 * 1000;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(wholeSeconds % MsPerDay));
    return locale.toString(time, LongTimeFormatWithoutZone(locale));
}

QString LongTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The quote itself is copied, and while quoted every 't' is kept as literal text.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        // A run of 't' letters is a single zone field, so it is dropped as a whole.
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
    return out.trimmed();
}

TPultClock TPultClock::System() {
    return {[] { return QDateTime::currentDateTime(); },
            [] {
                QElapsedTimer clock;
                clock.start();
                return clock.msecsSinceReference();
            }};
}

TPultCountdown::TPultCountdown(TPultClock clock) : FClock(std::move(clock)) {}

qint64 TPultCountdown::RemainingMs(const QDateTime& lastImageTime, qint64 intervalMs) {
    const qint64 now = FClock.MonotonicMs();
    // A new LastImageTime re-anchors the countdown: its age on the wall clock, taken from the
    // monotonic now, gives the monotonic instant at which the interval began.
    if (!FAnchored || lastImageTime != FLastImageTime) {
        FLastImageTime = lastImageTime;
        FStartMonotonic = now - lastImageTime.msecsTo(FClock.LocalNow());
        FAnchored = true;
    }
    // An interval of 30 000 ms anchored 4 000 ms ago leaves 26 000 ms.
    return intervalMs - (now - FStartMonotonic);
}

qint64 MsToNextSecond(qint64 remainingMs) {
    // Counting down, 25.3 s reads 25 until 24.999 s; the last second and the first second late
    // both read 0, until -1 s.
    if (remainingMs >= 1000)
        return remainingMs % 1000 + 1;
    if (remainingMs > 0)
        return remainingMs + 1000;
    // At 1 300 ms late the text shows 1 second, and 1000 - 300 = 700 ms pass before it shows 2; at
    // exactly 0 the wait is a full 1000 ms.
    return 1000 - (-remainingMs) % 1000;
}
