#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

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
