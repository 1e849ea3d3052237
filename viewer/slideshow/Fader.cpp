/*
 * Runs one window's fade requests one at a time on a timer, moving the opacity through the hooks
 * toward 0 or the resting opacity. Ask queues a request, StartNext picks the first one allowed to
 * run and fixes its step and pause, Step sets every step due by the clock, and Finish starts the
 * next request before posting the ended one's done. FHandOverOpen is set when a Down fade starts
 * and cleared when an Up fade ends.
 */
#include "Fader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Later, from the event loop: a done may delete the window and its fader with it.
void Post(TFader::TDone done) {
    if (done)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(done), Qt::QueuedConnection);
}

// Milliseconds between two pictures of the screen.
int FramePeriod() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 60;
    // E.g. 60 Hz gives 16 ms, 144 Hz gives 6, a 20 Hz screen is held to 40, and a rate of 0 or
    // less gives 16.
    return rate > 0 ? qBound(1, int(1000 / rate), 40) : 16;
}

} // namespace

TFader::TFader(THooks hooks, QObject* parent) : QObject(parent), FHooks(std::move(hooks)) {
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TFader::Step);
}

TFader::~TFader() {
    // Whoever waits goes on; the window is gone.
    if (FRunning && FRunning->Done)
        FRunning->Done();
    for (TRequest& request : FWaiting)
        if (request.Done)
            request.Done();
}

void TFader::FadeIn(TDone done) {
    Ask(TFadeDirection::Down, std::move(done));
}

void TFader::FadeOut(TDone done) {
    Ask(TFadeDirection::Up, std::move(done));
}

void TFader::Ask(TFadeDirection direction, TDone done) {
    FWaiting.push_back({direction, std::move(done)});
    if (!FRunning)
        StartNext();
}

void TFader::StartNext() {
    // A closing fade may always run; an opening one waits for the open hand-over to close.
    auto next = FWaiting.begin();
    // Down requests are skipped while a hand-over is open, so a later Up request can start ahead
    // of an earlier Down one.
    while (next != FWaiting.end() && next->Direction == TFadeDirection::Down && FHandOverOpen)
        ++next;
    if (next == FWaiting.end())
        return;
    FRunning = std::move(*next);
    FWaiting.erase(next);
    if (FRunning->Direction == TFadeDirection::Down)
        FHandOverOpen = true;
    const TFadeStep step = FadeStep(FHooks.Speed());
    FStepBy = step.Step;
    FDelay = qMax(1, step.Delay);
    FStepsDone = 0;
    FClock.start();
    FHooks.SetFading(true);
    // The tick is never faster than the screen; a slower tick is made up for in Step, which sets
    // several due steps at once.
    FTimer.start(qMax(FDelay, FramePeriod()));
    // Step 1 is due at once, so it is set now rather than one tick later.
    Step();
}

void TFader::Step() {
    const TFadeDirection direction = FRunning->Direction;
    const int goal = direction == TFadeDirection::Down ? 0 : qMin(FHooks.RestingAlpha(), 255);
    // E.g. a 10 ms pause, 35 ms elapsed and 2 steps done: 35 / 10 + 1 - 2 = 2 steps due; every
    // tick takes at least one.
    const qint64 due = qMax<qint64>(1, FClock.elapsed() / FDelay + 1 - FStepsDone);
    int alpha = FHooks.Alpha();
    bool moved = false;
    for (qint64 i = 0; i < due; ++i) {
        const std::optional<int> next = FadeStepFrom(direction, alpha, goal, FStepBy);
        if (!next)
            break;
        alpha = *next;
        moved = true;
        ++FStepsDone;
    }
    if (moved)
        FHooks.SetAlpha(alpha);
    // Ends in the tick that reaches the goal, with no idle tick after it.
    if (!FadeStepFrom(direction, alpha, goal, FStepBy))
        Finish();
}

void TFader::Finish() {
    FTimer.stop();
    // Taken before FRunning is reset and posted only after StartNext, so a done that deletes the
    // window runs once the fader is no longer in use.
    TDone done = std::move(FRunning->Done);
    if (FRunning->Direction == TFadeDirection::Up)
        FHandOverOpen = false;
    FRunning.reset();
    FHooks.SetFading(false);
    StartNext();
    Post(std::move(done));
}
