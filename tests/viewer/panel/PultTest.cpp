#include "TiledPanel.h"
#include "ViewerFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// Picture windows restored with one picture each; the pointer moved as a user moves it, so the
// panel learns of it from the program's own enter and leave events. The countdown runs on clocks
// the test sets.
class PlayPanel : public ViewerProcess {
protected:
    // A window per width, each with a picture that wide, 400 px apart.
    void StartWindows(const QList<int>& widths, const QByteArray& conf = "") {
        WriteData("conf.ini", "[Basic]\r\nFadeValue=200\r\n" + conf);
        QByteArray ini;
        for (int i = 0; i < widths.size(); ++i) {
            const QString id = QString::number(i + 1);
            const QString picture = Pictures() + "/p" + id + ".bmp";
            WritePicture(picture, widths.at(i), 150, Qt::darkGreen);
            WritePlayListFile(id, {picture});
            ini += "[" + id.toUtf8() +
                   "]\r\nRealSize=1\r\nFrameWidth=8\r\nLeft=" + QByteArray::number(20 + 400 * i) +
                   "\r\nTop=40\r\nMaxBlendValue=150\r\n";
        }
        WriteListIni(ini);
        Start();
        ASSERT_EQ(Program().WindowList.size(), widths.size());
        for (TForm1* w : Program().WindowList)
            WaitForLoad(w);
        Program().PultForm->CursorPos = [this] {
            return pointer;
        };
        Program().PultForm->TimeLocale = QLocale::c();
        Program().PultForm->Countdown = TPultCountdown(TPultClock{[this] { return wall; },
                                                                  [this] {
                                                                      return monotonic;
                                                                  }});
    }
    // The pointer moves as the display reports it: the enter and leave events Qt sends when the
    // pointer crosses from one widget to another, leaves first, innermost first. (The offscreen
    // platform hands the pointer to the first window made that holds it, not the one on top.)
    void MovePointer(QPoint to) {
        pointer = to;
        QWidget* top = nullptr;
        if (Program().PultForm->isVisible() && Program().PultForm->geometry().contains(to))
            top = Program().PultForm.get();
        for (TForm1* w : Program().WindowList)
            if (!top && w->isVisible() && w->geometry().contains(to))
                top = w;
        QWidget* target = top ? top->childAt(top->mapFromGlobal(to)) : nullptr;
        if (!target)
            target = top;
        QList<QWidget*> left, entered;
        for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget())
            left << w;
        for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
            entered.prepend(w);
        while (!left.isEmpty() && !entered.isEmpty() && left.last() == entered.first()) {
            left.removeLast();
            entered.removeFirst();
        }
        under = target;
        for (QWidget* w : left) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
        }
        for (QWidget* w : entered) {
            QEnterEvent enter(w->mapFromGlobal(QPointF(to)), w->window()->mapFromGlobal(QPointF(to)),
                              QPointF(to));
            QApplication::sendEvent(w, &enter);
        }
        if (target) {
            QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(QPointF(to)), QPointF(to), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QCoreApplication::processEvents();
    }
    QPoint PictureCentre(TForm1* w) const { return w->mapToGlobal(w->Image1->geometry().center()); }
    void PointAtPanel() { MovePointer(Program().PultForm->mapToGlobal(Program().PultForm->rect().center())); }
    void PointElsewhere() { MovePointer(QPoint(5000, 5000)); }
    // The pointer comes to rest on the middle of the window's picture.
    void Hover(TForm1* w) {
        MovePointer(PictureCentre(w) + QPoint(0, 1));
        MovePointer(PictureCentre(w));
    }
    // The source's interval began this long ago by the wall clock.
    void SinceStep(TForm1* w, qint64 ms) { wall = w->LastImageTime.addMSecs(ms); }
    // The same for an interval the countdown has not met yet: on a slow run the panel's first tick
    // (10 ms after it shows) can come while the pointer is still being moved, and the countdown keeps
    // the start it met then.
    void SinceNewStep(TForm1* w, qint64 ms) {
        w->LastImageTime = w->LastImageTime.addMSecs(-1);
        SinceStep(w, ms);
    }

    QPoint pointer{5000, 5000};
    QPointer<QWidget> under;
    QDateTime wall = QDateTime::currentDateTime();
    qint64 monotonic = 5000000;
};

TEST_F(PlayPanel, SizeAllowsShowsItOnlyOverAPictureMoreThan30PixelsWiderThanItsShape) {
    StartWindows({183, 184});
    TForm1* narrow = Program().WindowList.at(0);
    TForm1* wide = Program().WindowList.at(1);
    ASSERT_EQ(narrow->Image1->width(), 183);
    ASSERT_EQ(wide->Image1->width(), 184);
    Hover(narrow);
    EXPECT_FALSE(Program().PultForm->isVisible());
    Hover(wide);
    EXPECT_TRUE(Program().PultForm->isVisible());
    EXPECT_EQ(Program().PultForm->size(), QSize(153, 39));
    // At the bottom centre of the picture.
    const QRect picture(wide->mapToGlobal(wide->Image1->pos()), wide->Image1->size());
    EXPECT_EQ(Program().PultForm->geometry().bottom(), picture.bottom());
    EXPECT_EQ(Program().PultForm->x(), picture.left() + 92 - 76);
    EXPECT_TRUE(Program().PultForm->Timer1->isActive());
}

TEST_F(PlayPanel, HideModeAndAStoredModeOutsideTheEnumerationNeverShowIt) {
    for (const char* mode : {"1", "3"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        StartWindows({400}, QByteArray("[PlayControl]\r\nShowMode=") + mode + "\r\n");
        ASSERT_EQ(Program().PultForm->ShowMode, atoi(mode));
        Hover(Program().WindowList.first());
        EXPECT_FALSE(Program().PultForm->isVisible());
    }
}

TEST_F(PlayPanel, NoPanelWhileThePointerIsElsewhere) {
    StartWindows({400});
    Hover(Program().WindowList.first());
    PointElsewhere();
    ASSERT_FALSE(Program().PultForm->isVisible());
    Program().PultForm->SetSourceForm(Program().WindowList.first());
    Program().PultForm->ShowByMode();
    EXPECT_FALSE(Program().PultForm->isVisible());
}

TEST_F(PlayPanel, APausedWindowStartsPlayingFromTheButtonAndCountsDownTheFullInterval) {
    StartWindows({400});
    TForm1* w = Program().WindowList.first();
    w->aPauseExecute();
    Hover(w);
    ASSERT_TRUE(Program().PultForm->isVisible());
    EXPECT_EQ(Program().PultForm->lStatus->text(), "Paused");
    EXPECT_EQ(Program().PultForm->PlayTag, 1);
    PointAtPanel();
    EXPECT_TRUE(Program().PultForm->sbPlay->isVisible());
    EXPECT_FALSE(Program().PultForm->lStatus->isVisible());
    Program().PultForm->sbPlay->click();
    EXPECT_TRUE(w->WebTimer->Enabled());
    EXPECT_EQ(Program().PultForm->PlayTag, 0);
    // The click's tick follows at once, with no time gone.
    SinceStep(w, 0);
    ASSERT_TRUE(WaitFor([] { return Program().PultForm->lStatus->text() != "Paused"; }));
    EXPECT_EQ(Program().PultForm->lStatus->text(), "1 items / 00:00:30");
    monotonic += 5000;
    Program().PultForm->Timer1Timer();
    EXPECT_EQ(Program().PultForm->lStatus->text(), "1 items / 00:00:25");
    // And back to paused.
    Program().PultForm->sbPlay->click();
    EXPECT_FALSE(w->WebTimer->Enabled());
    ASSERT_TRUE(WaitFor([] { return Program().PultForm->lStatus->text() == "Paused"; }));
}

struct CountdownCase {
    const char* label;
    QLocale locale;
    qint64 sinceStepMs;
    const char* text;
    int nextTickMs;
};
void PrintTo(const CountdownCase& c, std::ostream* os) {
    *os << c.label;
}

class Countdown : public PlayPanel, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, ShowsTheItemCountAndTheTimeLeftOfTheInterval) {
    const CountdownCase& c = GetParam();
    StartWindows({400});
    TForm1* w = Program().WindowList.first();
    w->PlayList = QStringList{"a", "b", "c"};
    Hover(w);
    ASSERT_TRUE(Program().PultForm->isVisible());
    // The show's line, or on a slow run the countdown that takes its place 10 ms later.
    const QString shown = Program().PultForm->lStatus->text();
    EXPECT_TRUE(shown == "Playing 3 items" || shown.startsWith("3 items / ")) << shown.toStdString();
    Program().PultForm->TimeLocale = c.locale;
    SinceNewStep(w, c.sinceStepMs);
    Program().PultForm->Timer1Timer();
    EXPECT_EQ(Program().PultForm->lStatus->text(), QString::fromUtf8(c.text));
    EXPECT_TRUE(Program().PultForm->Timer1->isActive());
    // Nothing more to show until the second changes.
    EXPECT_EQ(Program().PultForm->Timer1->interval(), c.nextTickMs);
}

const CountdownCase countdownCases[] = {
    {"24-hour", QLocale("de_DE"), 5000, "3 items / 00:00:25", 1},
    {"12-hour", QLocale("en_US"), 5000, "3 items / 12:00:25 AM", 1},
    {"C, within a second", QLocale::c(), 5300, "3 items / 00:00:24", 701},
    {"late: by its magnitude", QLocale("hu_HU"), 35000, "3 items / 0:00:05", 1000},
    {"late, within a second", QLocale("hu_HU"), 36400, "3 items / 0:00:06", 600},
};
INSTANTIATE_TEST_SUITE_P(Locales, Countdown, ::testing::ValuesIn(countdownCases));

TEST_F(PlayPanel, TheButtonsDriveOnlyTheCurrentSourceOnce) {
    StartWindows({400, 400});
    TForm1* first = Program().WindowList.at(0);
    TForm1* second = Program().WindowList.at(1);
    int firstNext = 0, firstPrevious = 0, secondNext = 0, secondPrevious = 0;
    QObject::connect(first->Commands().aPrevious, &QAction::triggered, [&] { ++firstPrevious; });
    QObject::connect(first->Commands().aNext, &QAction::triggered, [&] { ++firstNext; });
    QObject::connect(second->Commands().aNext, &QAction::triggered, [&] { ++secondNext; });
    QObject::connect(second->Commands().aPrevious, &QAction::triggered, [&] { ++secondPrevious; });
    // Shown twice over the second window: still one step a click.
    for (TForm1* w : {first, second, second}) {
        Program().PultForm->hide();
        Hover(w);
        ASSERT_TRUE(Program().PultForm->isVisible());
    }
    ASSERT_TRUE(Program().PultForm->isVisible());
    EXPECT_EQ(Program().PultForm->SourceForm(), second);
    Program().PultForm->Shape1MouseEnter();
    Program().PultForm->sbNext->click();
    Program().PultForm->sbPrev->click();
    EXPECT_EQ(firstNext, 0);
    EXPECT_EQ(firstPrevious, 0);
    EXPECT_EQ(secondNext, 1);
    EXPECT_EQ(secondPrevious, 1);
    // Moving another window leaves the panel where it is.
    const QPoint place = Program().PultForm->pos();
    first->move(first->pos() + QPoint(0, 50));
    if (Program().PultForm->SourceForm() == first)
        Program().PultForm->RefreshPosition();
    EXPECT_EQ(Program().PultForm->pos(), place);
    second->move(second->pos() + QPoint(30, 50));
    Program().PultForm->RefreshPosition();
    EXPECT_EQ(Program().PultForm->pos(), place + QPoint(30, 50));
}

TEST_F(PlayPanel, HoveringItMakesItAndItsSourceOpaqueUnlessTheSourceFades) {
    StartWindows({400});
    TForm1* w = Program().WindowList.first();
    Hover(w);
    EXPECT_EQ(Program().PultForm->AlphaBlendValue(), 100);
    EXPECT_FALSE(Program().PultForm->sbPlay->isVisible());
    w->Fading = true;
    w->SetAlphaBlendValue(40);
    Program().PultForm->Shape1MouseEnter();
    EXPECT_EQ(Program().PultForm->AlphaBlendValue(), 170);
    EXPECT_TRUE(Program().PultForm->sbPrev->isVisible() && Program().PultForm->sbPlay->isVisible() &&
                Program().PultForm->sbNext->isVisible());
    EXPECT_FALSE(Program().PultForm->lStatus->isVisible());
    EXPECT_EQ(w->AlphaBlendValue(), 40) << "a fade keeps its own opacity";
    w->Fading = false;
    Program().PultForm->Shape1MouseEnter();
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    Program().PultForm->Shape1MouseLeave();
    EXPECT_EQ(Program().PultForm->AlphaBlendValue(), 100);
    EXPECT_FALSE(Program().PultForm->sbPlay->isVisible());
    EXPECT_TRUE(Program().PultForm->lStatus->isVisible());
}

TEST_F(PlayPanel, ATickWithThePointerElsewhereHidesItAndRestoresTheRestingOpacityAlsoWhileFading) {
    for (const bool fading : {false, true}) {
        SCOPED_TRACE(fading ? "fading" : "at rest");
        TearDown();
        SetUp();
        StartWindows({400});
        TForm1* w = Program().WindowList.first();
        Hover(w);
        ASSERT_TRUE(Program().PultForm->isVisible());
        Program().PultForm->Timer1Timer();
        EXPECT_EQ(w->AlphaBlendValue(), 255) << "opaque while the pointer is on it";
        w->Fading = fading;
        PointElsewhere();
        ASSERT_TRUE(WaitFor([] { return !Program().PultForm->Timer1->isActive(); }));
        EXPECT_FALSE(Program().PultForm->isVisible());
        EXPECT_FALSE(Program().PultForm->Timer1->isActive());
        EXPECT_EQ(w->AlphaBlendValue(), 150);
        w->Fading = false;
    }
}

TEST_F(PlayPanel, AFrameEdgeOrAnotherWindowOverItsPlaceCountsAsElsewhere) {
    StartWindows({400});
    TForm1* w = Program().WindowList.first();
    Hover(w);
    ASSERT_TRUE(Program().PultForm->isVisible());
    EXPECT_TRUE(Program().PultForm->IsMouseOverPanel());
    PointAtPanel();
    EXPECT_TRUE(Program().PultForm->IsMouseOverPanel());
    EXPECT_TRUE(Program().PultForm->isVisible());

    // A frame edge is a window of its own.
    auto* edge = new TTiledPanel(w, "Edge");
    edge->setGeometry(0, 0, 8, w->height());
    edge->show();
    MovePointer(w->mapToGlobal(QPoint(3, w->height() / 2)));
    EXPECT_FALSE(Program().PultForm->IsMouseOverPanel());
    ASSERT_TRUE(WaitFor([] { return !Program().PultForm->isVisible(); }));
    EXPECT_FALSE(Program().PultForm->Timer1->isActive());
    EXPECT_EQ(w->AlphaBlendValue(), 150);
    delete edge;

    // Another window over the panel's place, the pointer resting on the source: hidden within
    // the second that the panel next looks.
    Hover(w);
    ASSERT_TRUE(Program().PultForm->isVisible());
    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(Program().PultForm->geometry().adjusted(-10, -10, 10, 10));
    cover.show();
    cover.raise();
    EXPECT_FALSE(Program().PultForm->IsMouseOverPanel());
    EXPECT_TRUE(WaitFor([] { return !Program().PultForm->isVisible(); }, 3000));
    EXPECT_EQ(w->AlphaBlendValue(), 150);
}

TEST_F(PlayPanel, AStepOfTheSourceRestartsTheCountdownAtOnce) {
    StartWindows({400});
    TForm1* w = Program().WindowList.first();
    Hover(w);
    SinceNewStep(w, 12400);
    Program().PultForm->Timer1Timer();
    ASSERT_EQ(Program().PultForm->lStatus->text(), "1 items / 00:00:17");
    for (QAction* step : {w->Commands().aNext, w->Commands().aPrevious}) {
        SCOPED_TRACE(step->objectName().toStdString());
        Program().PultForm->lStatus->setText("old");
        step->trigger();
        SinceStep(w, 0);
        ASSERT_TRUE(WaitFor([] { return Program().PultForm->lStatus->text() != "old"; }));
        EXPECT_EQ(Program().PultForm->lStatus->text(), "1 items / 00:00:30");
        monotonic += 2000;
    }
    // The slideshow's own tick, also one that finds a load still running.
    Program().PultForm->lStatus->setText("old");
    emit w->WebTimer->Timer();
    SinceStep(w, 0);
    ASSERT_TRUE(WaitFor([] { return Program().PultForm->lStatus->text() != "old"; }));
    EXPECT_EQ(Program().PultForm->lStatus->text(), "1 items / 00:00:30");
}

TEST_F(PlayPanel, AHoveredSourceTurnsOpaqueAgainWhenAFadeEnds) {
    StartWindows({400, 400});
    TForm1* hovered = Program().WindowList.at(0);
    TForm1* other = Program().WindowList.at(1);
    Hover(hovered);
    ASSERT_TRUE(Program().PultForm->isVisible());
    ASSERT_EQ(hovered->AlphaBlendValue(), 255);
    // The first half of a picture change ends at 0 with no fade running: the old picture must not
    // flash up before the new one comes, neither at once nor at the panel's next tick.
    hovered->Fading = true;
    hovered->SetAlphaBlendValue(0);
    hovered->Fading = false;
    QCoreApplication::processEvents();
    Program().PultForm->Timer1Timer();
    EXPECT_EQ(hovered->AlphaBlendValue(), 0);
    // As a fade ends: its last step sets the resting opacity, then the flag goes.
    for (TForm1* w : {hovered, other}) {
        w->Fading = true;
        w->SetAlphaBlendValue(150);
        w->Fading = false;
    }
    EXPECT_TRUE(WaitFor([hovered] { return hovered->AlphaBlendValue() == 255; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(other->AlphaBlendValue(), 150);
    // While the fade runs it keeps its own opacity.
    hovered->Fading = true;
    hovered->SetAlphaBlendValue(90);
    QCoreApplication::processEvents();
    EXPECT_EQ(hovered->AlphaBlendValue(), 90);
    hovered->Fading = false;
}

TEST_F(PlayPanel, ALeaveOfThePictureOntoThePanelKeepsIt) {
    StartWindows({400});
    Hover(Program().WindowList.first());
    PointAtPanel();
    Program().PultForm->HideUnlessPointerOnPanel();
    EXPECT_TRUE(Program().PultForm->isVisible());
    PointElsewhere();
    Program().PultForm->HideUnlessPointerOnPanel();
    EXPECT_FALSE(Program().PultForm->isVisible());
}

TEST_F(PlayPanel, RemovingItsSourceHidesItStopsTheTimerAndDropsTheReference) {
    StartWindows({400, 400});
    TForm1* w = Program().WindowList.at(1);
    Hover(w);
    ASSERT_TRUE(Program().PultForm->Timer1->isActive());
    delete w;
    EXPECT_EQ(Program().PultForm->SourceForm(), nullptr);
    EXPECT_FALSE(Program().PultForm->isVisible());
    EXPECT_FALSE(Program().PultForm->Timer1->isActive());
    // A tick without a source rests as well.
    Program().PultForm->Timer1->start();
    Program().PultForm->Timer1Timer();
    EXPECT_FALSE(Program().PultForm->Timer1->isActive());
}

} // namespace
