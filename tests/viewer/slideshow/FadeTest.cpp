/*
 * Tests the viewer's fades at a real fade speed. Windows are restored from list.ini, each with the
 * same three coloured pictures. A probe on a QTimer samples opacity, the Fading flag and the shown
 * picture while the tests drive WebTimerTimer, FadeIn, FadeOut and StartLoader. TearDown stops
 * that probe before the fixture's own teardown. The cases are a plain fade, two windows fading at
 * once, a window deleted mid-fade, a newer load during a fade, and a slideshow step while a fade
 * is pending.
 */
#include "ImageLoader.h"
#include "ViewerFixture.h"

#include <QTimer>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// Windows restored from list.ini with the default fade speed, so every hand-over fades for real.
class RealFades : public ViewerProcess {
protected:
    void StartWindows(int count, const QByteArray& keys = "") {
        // conf.ini is written before Start, so FadeValue=100 is in place when the program starts.
        WriteData("conf.ini", "[Basic]\r\nFadeValue=100\r\n");
        QByteArray ini;
        for (int i = 1; i <= count; ++i) {
            // Each section gets Interval=0 plus the caller's extra keys. For example, count 2 with
            // no keys builds "[1]\r\nInterval=0\r\n[2]\r\nInterval=0\r\n".
            ini += "[" + QByteArray::number(i) + "]\r\nInterval=0\r\n" + keys;
            WritePlayListFile(QString::number(i), {Picture("a.bmp", Qt::red), Picture("b.bmp", Qt::green),
                                                   Picture("c.bmp", Qt::blue)});
        }
        WriteListIni(ini);
        Start();
        ASSERT_EQ(Program().WindowList.size(), count);
        for (TForm1* window : Program().WindowList)
            WaitForLoad(window);
    }
    QString Picture(const QString& name, QColor colour) {
        const QString path = Pictures() + "/" + name;
        // Windows share the picture files, so each file is written only once; a later call with
        // the same name but another colour keeps the first colour.
        if (!QFileInfo::exists(path))
            WritePicture(path, 120, 90, colour);
        return path;
    }
    void TearDown() override {
        watch.stop(); // its probes name the windows
        ViewerProcess::TearDown();
    }
    // Calls probe at every pass of the event loop while it runs.
    void Watch(std::function<void()> probe, int every = 0) {
        // callOnTimeout adds a connection, so a second Watch in one test would run both probes.
        watch.callOnTimeout(std::move(probe));
        // An interval of 0 makes the timer fire on each pass of the event loop.
        watch.start(every);
    }
    QTimer watch;
};

TEST_F(RealFades, AFadeGoesToNothingAndBackWithFadingSetWhileItRuns) {
    StartWindows(1, "MaxBlendValue=200\r\n");
    TForm1* w = Program().WindowList.first();
    EXPECT_EQ(w->AlphaBlendValue(), 200);
    // Starts at the top of the opacity range, so any sampled value lowers it; the test expects the
    // minimum to reach 0.
    int lowest = 255;
    bool fadingSeen = false;
    Watch([&] {
        lowest = qMin(lowest, w->AlphaBlendValue());
        fadingSeen = fadingSeen || w->Fading;
    });
    bool in = false, out = false;
    // FadeIn returns at once with Fading set; opacity runs down to 0 before the callback sets the
    // flag.
    w->FadeIn([&] { in = true; });
    EXPECT_TRUE(w->Fading) << "the fade runs on after the call";
    ASSERT_TRUE(WaitFor([&] { return in; }));
    EXPECT_EQ(w->AlphaBlendValue(), 0);
    EXPECT_FALSE(w->Fading);
    // FadeOut brings opacity back to the MaxBlendValue of 200, not to 255.
    w->FadeOut([&] { out = true; });
    ASSERT_TRUE(WaitFor([&] { return out; }));
    EXPECT_EQ(w->AlphaBlendValue(), 200);
    EXPECT_FALSE(w->Fading);
    EXPECT_TRUE(fadingSeen);
    EXPECT_EQ(lowest, 0);
}

TEST_F(RealFades, TwoWindowsFadeAtTheSameTime) {
    StartWindows(2);
    TForm1* first = Program().WindowList.at(0);
    TForm1* second = Program().WindowList.at(1);
    // Both opacities moving in the same few milliseconds, again and again: neither fade holds the other.
    int together = 0;
    int firstBefore = first->AlphaBlendValue(), secondBefore = second->AlphaBlendValue();
    Watch(
        [&] {
            // The bool adds 0 or 1, so a tick counts only when both opacities moved since the
            // previous tick 20 ms before.
            together += first->AlphaBlendValue() != firstBefore && second->AlphaBlendValue() != secondBefore;
            firstBefore = first->AlphaBlendValue();
            secondBefore = second->AlphaBlendValue();
        },
        20);
    first->WebTimerTimer();
    second->WebTimerTimer();
    WaitForLoad(first);
    WaitForLoad(second);
    EXPECT_GE(together, 3) << "one window's hand-over ran inside the other's";
    EXPECT_EQ(first->ImageURL, Pictures() + "/b.bmp");
    EXPECT_EQ(second->ImageURL, Pictures() + "/b.bmp");
    EXPECT_EQ(first->AlphaBlendValue(), 255);
    EXPECT_EQ(second->AlphaBlendValue(), 255);
}

TEST_F(RealFades, AWindowRemovedDuringItsOwnFadeEndsItsLoad) {
    StartWindows(2);
    QPointer<TForm1> w = Program().WindowList.at(0);
    w->WebTimerTimer();
    const QPointer<TImageLoader> loader = w->CurLoader();
    ASSERT_TRUE(loader);
    ASSERT_TRUE(WaitFor([&] { return w->Fading; }));
    // As a command of its own menu would: from an event.
    QTimer::singleShot(0, w, [w] { w->deleteLater(); });
    EXPECT_TRUE(WaitFor([&] { return !w && !loader; })) << "the loader still waits for the fade";
    // The other window plays on.
    TForm1* other = Program().WindowList.at(0);
    other->WebTimerTimer();
    WaitForLoad(other);
    EXPECT_EQ(other->ImageURL, Pictures() + "/b.bmp");
}

TEST_F(RealFades, ANewerLoadDuringAFadeLeavesTheOlderHandOverWhole) {
    StartWindows(1);
    TForm1* w = Program().WindowList.first();
    ASSERT_EQ(w->ImageURL, Pictures() + "/a.bmp");
    // What the window shows, with its opacity, at each change of picture; and the highest opacity
    // between the changes.
    QStringList shown{w->ImageURL};
    QList<int> alphaAtChange{w->AlphaBlendValue()};
    QList<int> highestSince{w->AlphaBlendValue()};
    Watch([&] {
        // A change of ImageURL opens a new entry; from then on, highestSince.last() records the
        // peak opacity until the next change.
        if (w->ImageURL != shown.last()) {
            shown << w->ImageURL;
            alphaAtChange << w->AlphaBlendValue();
            highestSince << w->AlphaBlendValue();
        }
        highestSince.last() = qMax(highestSince.last(), w->AlphaBlendValue());
    });
    w->WebTimerTimer(); // b
    const QPointer<TImageLoader> older = w->CurLoader();
    ASSERT_TRUE(WaitFor([&] { return w->Fading; }));
    // Starts loading c while b's fade still runs, so the older loader should be flagged
    // DontUpdate.
    w->StartLoader(Pictures() + "/c.bmp");
    EXPECT_TRUE(older->DontUpdate) << "the newer load supersedes the older";
    WaitForLoad(w);
    ASSERT_TRUE(WaitFor([&] { return !older && !w->Fading; }));
    EXPECT_EQ(shown, QStringList({Pictures() + "/a.bmp", Pictures() + "/b.bmp", Pictures() + "/c.bmp"}));
    // mid(1) drops the entry for a, which was recorded at the start and not at a change.
    EXPECT_EQ(alphaAtChange.mid(1), QList<int>({0, 0})) << "each picture changes out of sight";
    // The newer fade starts in the same pass as the older ends: one step below full view is seen.
    EXPECT_GE(highestSince.at(1), 254) << "the older picture came back to full view before the newer";
    EXPECT_EQ(w->AlphaBlendValue(), 255);
}

TEST_F(RealFades, TheSlideshowStepIsSkippedWhileALoadWaitsForItsFade) {
    StartWindows(1);
    TForm1* w = Program().WindowList.first();
    w->WebTimerTimer();
    ASSERT_TRUE(WaitFor([&] { return w->Fading; }));
    const int playCount = w->PlayCount;
    // A second step while the fade is pending must leave PlayCount unchanged, and the window must
    // still end on b.
    w->WebTimerTimer();
    EXPECT_EQ(w->PlayCount, playCount);
    WaitForLoad(w);
    EXPECT_EQ(w->ImageURL, Pictures() + "/b.bmp");
}

} // namespace
