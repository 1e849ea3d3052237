#pragma once

#include <QObject>
#include <QTimer>

// A message timer as the windows use it: Enabled and Interval are settings of their own; it ticks
// while it is enabled and its interval is positive. Switching it on, or changing the interval of a
// running timer, starts a full interval; switching on a timer that is on changes nothing.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner, const QString& name, int interval, bool enabled);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    // Milliseconds until the next tick; -1 when it does not tick.
    int RemainingTime() const { return FTimer.isActive() ? FTimer.remainingTime() : -1; }

signals:
    void Timer();

private:
    void Update();

    QTimer FTimer;
    bool FEnabled;
    int FInterval;
};
