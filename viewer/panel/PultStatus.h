#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

// The play panel's status line.

// At a show while the source plays: "Playing 3 items".
QString PultPlayingText(int count);
// While the source is paused.
QString PultPausedText();
// At every tick: "3 items / 0:00:25" while the source plays, else "Paused".
QString PultStatusText(bool playing, int count, qint64 remainingMs, const QLocale& locale);

// What is left of the slideshow's interval: below zero once the step is late.
qint64 RemainingMs(qint64 intervalMs, const QDateTime& lastImageTime, const QDateTime& now);
// The remaining time as a time of day in the locale's long time format (whole seconds, a value
// below zero by its magnitude): 25 s read 0:00:25 under h:mm:ss and 12:00:25 AM under h:mm:ss AP.
QString RemainingTimeText(qint64 remainingMs, const QLocale& locale);
// The locale's long time format without the time zone that Qt's long format adds.
QString LongTimeFormatWithoutZone(const QLocale& locale);

// The clocks the countdown reads; tests set their own. The wall clock meets LastImageTime, which
// the window stamps with it; the monotonic one counts from there, so a tick costs no time-zone
// look-up and a change of the system's clock does not jump the countdown.
struct TPultClock {
    std::function<QDateTime()> LocalNow;
    std::function<qint64()> MonotonicMs;
    // The system's clocks.
    static TPultClock System();
};

// The countdown of one slideshow interval: the wall clock is read once for each LastImageTime
// seen, the monotonic clock at every reading.
class TPultCountdown {
public:
    explicit TPultCountdown(TPultClock clock = TPultClock::System());

    qint64 RemainingMs(const QDateTime& lastImageTime, qint64 intervalMs);
    // Reads the wall clock again at the next reading (at a show: the clock may have been set).
    void Forget() { FAnchored = false; }
    const TPultClock& Clock() const { return FClock; }

private:
    TPultClock FClock;
    QDateTime FLastImageTime;
    qint64 FStartMonotonic = 0; // the monotonic time at which that interval began
    bool FAnchored = false;
};

// Milliseconds until the whole seconds that RemainingTimeText shows of remainingMs change.
qint64 MsToNextSecond(qint64 remainingMs);
