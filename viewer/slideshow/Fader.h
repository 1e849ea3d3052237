#pragma once

#include "Fitting.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

// The fades of one window, stepped by a timer on the user-interface thread, so the fades of other
// windows and every other event run between the steps. Step and pause come from the fade speed at
// the start of each fade; the opacity and the resting opacity are read anew at every tick, so a
// handler that sets them during a fade has it go on from there.
//
// The steps are due by the clock: step n at (n - 1) pauses after the start. A tick sets the opacity
// of every step due by then, so a fade keeps its length when the thread is busy, and ticks come no
// more often than the screen shows a new picture: values no screen could show are not set.
//
// A picture change is one hand-over: FadeIn opens it and FadeOut closes it. A FadeIn asked for while
// another hand-over is open waits until that one's FadeOut has ended, so a newer load never cuts
// into an older one's. Each request's done runs from the event loop once its fade has ended, or at
// once when the fader is destroyed first.
class TFader : public QObject {
    Q_OBJECT
public:
    struct THooks {
        std::function<int()> Alpha;
        std::function<void(int)> SetAlpha;
        std::function<int()> RestingAlpha; // the goal of FadeOut; above 255 ends at 255
        std::function<int()> Speed;        // the fade speed, 0..200
        std::function<void(bool)> SetFading;
    };
    using TDone = std::function<void()>;

    explicit TFader(THooks hooks, QObject* parent = nullptr);
    ~TFader() override;

    // Lowers the opacity to 0.
    void FadeIn(TDone done);
    // Raises the opacity to the resting opacity.
    void FadeOut(TDone done);
    bool Fading() const { return FRunning.has_value(); }

private:
    struct TRequest {
        TFadeDirection Direction;
        TDone Done;
    };
    void Ask(TFadeDirection direction, TDone done);
    void StartNext();
    void Step();
    void Finish();

    THooks FHooks;
    std::deque<TRequest> FWaiting;
    std::optional<TRequest> FRunning;
    bool FHandOverOpen = false;
    int FStepBy = 1;
    int FDelay = 1;
    int FStepsDone = 0;
    QElapsedTimer FClock;
    QTimer FTimer;
};
