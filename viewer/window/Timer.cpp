/*
 * Wraps a QTimer so that Enabled and Interval are kept as settings apart from whether it runs.
 * Every real change goes through Update, which stops the timer and starts it again with a full
 * interval.
 */
#include "Timer.h"

TTimer::TTimer(QObject* owner, const QString& name, int interval, bool enabled)
    : QObject(owner), FTimer(this), FEnabled(enabled), FInterval(interval) {
    setObjectName(name);
    FTimer.setTimerType(Qt::CoarseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TTimer::Timer);
    Update();
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    Update();
}

void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == FInterval)
        return;
    FInterval = milliseconds;
    Update();
}

void TTimer::Update() {
    FTimer.stop();
    // A zero or negative interval leaves the timer stopped, even while it is enabled.
    if (FEnabled && FInterval > 0)
        FTimer.start(FInterval);
}
