#include "Fader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// One window's fades over plain numbers, on real timers; records every opacity and Fading change.
class Fades : public ::testing::Test {
protected:
    void Make(int alpha, int speed, int resting = 255) {
        this->alpha = alpha;
        this->speed = speed;
        this->resting = resting;
        set.clear();
        fading.clear();
        TFader::THooks hooks;
        hooks.Alpha = [this] {
            return this->alpha;
        };
        hooks.SetAlpha = [this](int value) {
            this->alpha = value;
            set.push_back(value);
            if (onSet)
                onSet(int(set.size()));
        };
        hooks.RestingAlpha = [this] {
            return this->resting;
        };
        hooks.Speed = [this] {
            return this->speed;
        };
        hooks.SetFading = [this](bool value) {
            fading.push_back(value);
        };
        fader = std::make_unique<TFader>(std::move(hooks));
    }
    // A done that notes its name.
    TFader::TDone Note(const char* name) {
        return [this, name] {
            ended.push_back(name);
        };
    }
    // Runs the event loop until that many fades have ended.
    bool WaitForEnded(size_t count) {
        QDeadlineTimer deadline(10000);
        while (ended.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ended.size() >= count;
    }

    int alpha = 0, speed = 100, resting = 255;
    std::vector<int> set;
    std::vector<bool> fading;
    std::vector<std::string> ended;
    std::function<void(int)> onSet;
    std::unique_ptr<TFader> fader;
};

// Every opacity a fade from start sets lies on its grid of steps, or is the goal.
void ExpectOnTheGrid(const std::vector<int>& set, int start, int step, int goal) {
    for (int value : set)
        EXPECT_TRUE(value == goal || (value - start) % step == 0) << value << " is off the grid";
}

TEST_F(Fades, DownInStepsOfTheSpeedToNothing) {
    Make(20, 200); // step 6
    fader->FadeIn(Note("in"));
    EXPECT_TRUE(fader->Fading()) << "returns at once, the fade running";
    EXPECT_EQ(set, std::vector<int>{14}) << "the first step at once";
    ASSERT_TRUE(WaitForEnded(1));
    EXPECT_EQ(set.back(), 0);
    ExpectOnTheGrid(set, 20, 6, 0);
    EXPECT_TRUE(std::is_sorted(set.rbegin(), set.rend()));
    EXPECT_EQ(fading, (std::vector<bool>{true, false}));
    EXPECT_FALSE(fader->Fading());
}

TEST_F(Fades, UpEndsExactlyAtTheRestingOpacity) {
    Make(190, 150, 200); // step 3
    fader->FadeOut(Note("out"));
    ASSERT_TRUE(WaitForEnded(1));
    EXPECT_EQ(set.back(), 200);
    ExpectOnTheGrid(set, 190, 3, 200);
}

TEST_F(Fades, AnOpacityAtOrPastTheGoalStaysAndFadingIsSetAndCleared) {
    Make(255, 100, 200);
    fader->FadeOut(Note("out"));
    fader->FadeIn(Note("in"));
    ASSERT_TRUE(WaitForEnded(1));
    alpha = 0;
    ASSERT_TRUE(WaitForEnded(2));
    Make(0, 100);
    fader->FadeIn(Note("in"));
    ASSERT_TRUE(WaitForEnded(3));
    EXPECT_EQ(fading, (std::vector<bool>{true, false}));
}

TEST_F(Fades, ARestingOpacityAbove255EndsAt255) {
    Make(250, 120, 300);
    fader->FadeOut(Note("out"));
    ASSERT_TRUE(WaitForEnded(1));
    EXPECT_EQ(alpha, 255);
}

TEST_F(Fades, GoOnFromWhatAHandlerSetsDuringTheFade) {
    // The pointer leaves the window during a fade: the resting opacity is set, and the fade goes on
    // down from there; a new resting opacity during a fade up is its new goal.
    Make(250, 75); // step 1, 3 ms apart
    onSet = [this](int n) {
        if (n == 2)
            alpha = 255;
    };
    fader->FadeIn(Note("in"));
    ASSERT_TRUE(WaitForEnded(1));
    ASSERT_GE(set.size(), 3u);
    EXPECT_GT(set.at(2), set.at(1)) << "the third step goes on from 255";
    EXPECT_EQ(alpha, 0);

    Make(0, 75, 255);
    onSet = [this](int n) {
        if (n == 2)
            resting = 120;
    };
    fader->FadeOut(Note("out"));
    ASSERT_TRUE(WaitForEnded(2));
    EXPECT_EQ(set.back(), 120);
    EXPECT_EQ(*std::max_element(set.begin(), set.end()), 120);
}

TEST_F(Fades, TakeAPauseOfTheSpeedBetweenSteps) {
    Make(30, 75); // step 1, 3 ms apart
    QElapsedTimer clock;
    clock.start();
    fader->FadeIn(Note("in"));
    ASSERT_TRUE(WaitForEnded(1));
    EXPECT_EQ(set.back(), 0);
    EXPECT_GE(clock.elapsed(), 29 * 3) << "the last of 30 steps is due 29 pauses after the first";
}

TEST_F(Fades, ANewerHandOverWaitsForTheOlderToClose) {
    Make(12, 200, 12);
    fader->FadeIn(Note("older in"));
    fader->FadeIn(Note("newer in"));
    ASSERT_TRUE(WaitForEnded(1));
    // The older load takes its picture and closes; the newer opens only then.
    EXPECT_TRUE(!fader->Fading());
    fader->FadeOut(Note("older out"));
    ASSERT_TRUE(WaitForEnded(2));
    fader->FadeOut(Note("newer out"));
    ASSERT_TRUE(WaitForEnded(4));
    EXPECT_EQ(ended, (std::vector<std::string>{"older in", "older out", "newer in", "newer out"}));
    EXPECT_EQ(alpha, 12);
}

TEST_F(Fades, WhoeverWaitsGoesOnWhenTheWindowGoes) {
    Make(255, 0);
    fader->FadeIn(Note("running"));
    fader->FadeIn(Note("waiting"));
    fader.reset();
    EXPECT_EQ(ended, (std::vector<std::string>{"running", "waiting"}));
}

} // namespace
