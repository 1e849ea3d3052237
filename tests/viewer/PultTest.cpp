/*
 * Drives the play panel against real picture windows started inside the test process. The fixture
 * writes one window per requested width into list.ini and waits for each load. It then replaces
 * the panel's pointer lookup with a field the test sets, so hovering and pointing elsewhere are
 * decided without moving the real cursor. Tests call the panel's handlers directly (ShowByMode,
 * Shape1MouseEnter and Shape1MouseLeave, Timer1Timer) in the order the window system would, and
 * check its visibility, placement, opacity, buttons and countdown text.
 */
#include "TiledPanel.h"
#include "ViewerFixture.h"

#include <QTimer>
#include <QToolButton>

namespace {

using viewertest::ViewerProcess;
using viewertest::WaitFor;
using viewertest::WritePicture;

// Picture windows restored with one picture each, the panel's pointer put where the test says.
class PlayPanel : public ViewerProcess {
protected:
    // A window per width, each with a picture that wide, 200 px apart.
    void StartWindows(const QList<int>& widths, const QByteArray& conf = "") {
        // Fades are kept fast. Any extra conf.ini text, such as a PlayControl section, is appended
        // after the Basic section.
        WriteData("conf.ini", "[Basic]\r\nFadeValue=200\r\n" + conf);
        QByteArray ini;
        for (int i = 0; i < widths.size(); ++i) {
            const QString id = QString::number(i + 1);
            const QString picture = Pictures() + "/p" + id + ".bmp";
            WritePicture(picture, widths.at(i), 150, Qt::darkGreen);
            WritePlayListFile(id, {picture});
            // Window i is placed at Left = 20 + 400*i, so the second window sits at 420. Each
            // window gets a frame width of 8 and a MaxBlendValue of 150, which is the resting
            // opacity a later test expects back after the panel hides.
            ini += "[" + id.toUtf8() +
                   "]\r\nRealSize=1\r\nFrameWidth=8\r\nLeft=" + QByteArray::number(20 + 400 * i) +
                   "\r\nTop=40\r\nMaxBlendValue=150\r\n";
        }
        WriteListIni(ini);
        Start();
        ASSERT_EQ(WindowList.size(), widths.size());
        for (TForm1* w : WindowList)
            WaitForLoad(w);
        // The panel asks this lambda for the pointer position, so tests move the pointer field
        // instead of the real cursor.
        PultForm->CursorPos = [this] {
            return pointer;
        };
        // The C locale keeps the countdown text independent of the machine's settings; the
        // Countdown test swaps in its own locale.
        PultForm->TimeLocale = QLocale::c();
    }
    // The pointer on the middle of the window's picture.
    void PointAt(TForm1* w) { pointer = w->mapToGlobal(w->Image1->geometry().center()); }
    void PointAtPanel() { pointer = PultForm->mapToGlobal(PultForm->rect().center()); }
    // A point assumed to lie outside every window and the panel.
    void PointElsewhere() { pointer = QPoint(5000, 5000); }
    // What the pointer's entering a picture does.
    void Hover(TForm1* w) {
        PointAt(w);
        // Only a hidden panel takes a new source and is shown, as on a first entry; a panel that
        // is already visible keeps its source.
        if (!PultForm->isVisible()) {
            PultForm->SetSourceForm(w);
            PultForm->ShowByMode();
        }
    }

    QPoint pointer;
};

TEST_F(PlayPanel, SizeAllowsShowsItOnlyOverAPictureMoreThan30PixelsWiderThanItsShape) {
    // The panel is 153 px wide. A 183 px picture is exactly 30 px wider and stays without a panel;
    // a 184 px picture is 31 px wider and shows it.
    StartWindows({183, 184});
    TForm1* narrow = WindowList.at(0);
    TForm1* wide = WindowList.at(1);
    ASSERT_EQ(narrow->Image1->width(), 183);
    ASSERT_EQ(wide->Image1->width(), 184);
    Hover(narrow);
    EXPECT_FALSE(PultForm->isVisible());
    Hover(wide);
    EXPECT_TRUE(PultForm->isVisible());
    EXPECT_EQ(PultForm->size(), QSize(153, 39));
    // At the bottom centre of the picture.
    const QRect picture(wide->mapToGlobal(wide->Image1->pos()), wide->Image1->size());
    EXPECT_EQ(PultForm->geometry().bottom(), picture.bottom());
    // 92 is half of the 184 px picture and 76 is half of the 153 px panel, so the panel's centre
    // lines up with the picture's centre.
    EXPECT_EQ(PultForm->x(), picture.left() + 92 - 76);
    EXPECT_TRUE(PultForm->Timer1->isActive());
}

TEST_F(PlayPanel, HideModeAndAStoredModeOutsideTheEnumerationNeverShowIt) {
    // Each mode runs in a fresh program. The TearDown and SetUp pair ends the last run and begins
    // the next, so the ShowMode key is read from conf.ini at start.
    for (const char* mode : {"1", "3"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        StartWindows({400}, QByteArray("[PlayControl]\r\nShowMode=") + mode + "\r\n");
        ASSERT_EQ(PultForm->ShowMode, atoi(mode));
        Hover(WindowList.first());
        EXPECT_FALSE(PultForm->isVisible());
    }
}

TEST_F(PlayPanel, NoPanelWhileThePointerIsElsewhere) {
    StartWindows({400});
    PointElsewhere();
    PultForm->SetSourceForm(WindowList.first());
    PultForm->ShowByMode();
    EXPECT_FALSE(PultForm->isVisible());
}

TEST_F(PlayPanel, APausedWindowStartsPlayingFromTheButtonAndCountsDownTheFullInterval) {
    StartWindows({400});
    TForm1* w = WindowList.first();
    // The window is paused before the hover, so the panel opens on Paused with PlayTag 1, meaning
    // the play button will start playing.
    w->aPauseExecute();
    Hover(w);
    ASSERT_TRUE(PultForm->isVisible());
    EXPECT_EQ(PultForm->lStatus->text(), "Paused");
    EXPECT_EQ(PultForm->PlayTag, 1);
    // The buttons show only while the pointer is on the panel's shape, so entering must come
    // before the click.
    PultForm->Shape1MouseEnter();
    EXPECT_TRUE(PultForm->sbPlay->isVisible());
    PultForm->sbPlay->click();
    EXPECT_TRUE(w->WebTimer->Enabled());
    EXPECT_EQ(PultForm->PlayTag, 0);
    // Leaving brings back the status label, and the tick refreshes its text against the
    // just-restarted interval.
    PultForm->Shape1MouseLeave();
    PultForm->Timer1Timer();
    // The full interval; a slow run (sanitizers) may already be into its first second.
    const QString counting = PultForm->lStatus->text();
    EXPECT_TRUE(counting == "1 items / 00:00:30" || counting == "1 items / 00:00:29")
        << counting.toStdString();
    // And back to paused.
    PultForm->sbPlay->click();
    EXPECT_FALSE(w->WebTimer->Enabled());
    PultForm->Timer1Timer();
    EXPECT_EQ(PultForm->lStatus->text(), "Paused");
}

struct CountdownCase {
    const char* label;
    QLocale locale;
    qint64 sinceStepMs;
    const char* text;
};
void PrintTo(const CountdownCase& c, std::ostream* os) {
    *os << c.label;
}

class Countdown : public PlayPanel, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, ShowsTheItemCountAndTheTimeLeftOfTheInterval) {
    const CountdownCase& c = GetParam();
    StartWindows({400});
    TForm1* w = WindowList.first();
    // Three items make the item count 3, which shows before the first tick.
    w->PlayList = QStringList{"a", "b", "c"};
    Hover(w);
    ASSERT_TRUE(PultForm->isVisible());
    EXPECT_EQ(PultForm->lStatus->text(), "Playing 3 items");
    PultForm->TimeLocale = c.locale;
    // Half a second of slack: the text drops fractions.
    w->LastImageTime = QDateTime::currentDateTime().addMSecs(-c.sinceStepMs + 500);
    PultForm->Timer1Timer();
    EXPECT_EQ(PultForm->lStatus->text(), QString::fromUtf8(c.text));
    EXPECT_TRUE(PultForm->Timer1->isActive());
}

// In the late case 35.5 s have passed against the 30 s interval, leaving -5.5 s. That is shown by
// its magnitude, with the fraction dropped, as 0:00:05.
const CountdownCase countdownCases[] = {
    {"24-hour", QLocale("de_DE"), 5000, "3 items / 00:00:25"},
    {"12-hour", QLocale("en_US"), 5000, "3 items / 12:00:25 AM"},
    {"C", QLocale::c(), 5000, "3 items / 00:00:25"},
    {"late: by its magnitude", QLocale("hu_HU"), 36000, "3 items / 0:00:05"},
};
INSTANTIATE_TEST_SUITE_P(Locales, Countdown, ::testing::ValuesIn(countdownCases));

TEST_F(PlayPanel, TheButtonsDriveOnlyTheCurrentSourceOnce) {
    StartWindows({400, 400});
    TForm1* first = WindowList.at(0);
    TForm1* second = WindowList.at(1);
    int firstNext = 0, firstPrevious = 0, secondNext = 0, secondPrevious = 0;
    QObject::connect(first->aPrevious, &QAction::triggered, [&] { ++firstPrevious; });
    QObject::connect(first->aNext, &QAction::triggered, [&] { ++firstNext; });
    QObject::connect(second->aNext, &QAction::triggered, [&] { ++secondNext; });
    QObject::connect(second->aPrevious, &QAction::triggered, [&] { ++secondPrevious; });
    // Shown twice over the second window: still one step a click.
    for (TForm1* w : {first, second, second}) {
        PultForm->hide();
        Hover(w);
        ASSERT_TRUE(PultForm->isVisible());
    }
    ASSERT_TRUE(PultForm->isVisible());
    EXPECT_EQ(PultForm->SourceForm(), second);
    // Entering the shape makes the buttons visible, so the clicks reach them.
    PultForm->Shape1MouseEnter();
    PultForm->sbNext->click();
    PultForm->sbPrev->click();
    EXPECT_EQ(firstNext, 0);
    EXPECT_EQ(firstPrevious, 0);
    EXPECT_EQ(secondNext, 1);
    EXPECT_EQ(secondPrevious, 1);
    // Moving another window leaves the panel where it is.
    const QPoint place = PultForm->pos();
    first->move(first->pos() + QPoint(0, 50));
    // Only a move of the source window refreshes the panel, and the first window is not the
    // source.
    if (PultForm->SourceForm() == first)
        PultForm->RefreshPosition();
    EXPECT_EQ(PultForm->pos(), place);
    second->move(second->pos() + QPoint(30, 50));
    // Moving the source by (30, 50) moves the panel by the same offset.
    PultForm->RefreshPosition();
    EXPECT_EQ(PultForm->pos(), place + QPoint(30, 50));
}

TEST_F(PlayPanel, HoveringItMakesItAndItsSourceOpaqueUnlessTheSourceFades) {
    StartWindows({400});
    TForm1* w = WindowList.first();
    Hover(w);
    // 100 is the panel's resting opacity. Entering its shape raises it to 170 and puts the three
    // buttons in place of the status label.
    EXPECT_EQ(PultForm->AlphaBlendValue(), 100);
    EXPECT_FALSE(PultForm->sbPlay->isVisible());
    // A fading source keeps the opacity the fade gave it (40 here). Once Fading is cleared,
    // entering the panel makes the source fully opaque.
    w->Fading = true;
    w->SetAlphaBlendValue(40);
    PultForm->Shape1MouseEnter();
    EXPECT_EQ(PultForm->AlphaBlendValue(), 170);
    EXPECT_TRUE(PultForm->sbPrev->isVisible() && PultForm->sbPlay->isVisible() &&
                PultForm->sbNext->isVisible());
    EXPECT_FALSE(PultForm->lStatus->isVisible());
    EXPECT_EQ(w->AlphaBlendValue(), 40) << "a fade keeps its own opacity";
    w->Fading = false;
    PultForm->Shape1MouseEnter();
    EXPECT_EQ(w->AlphaBlendValue(), 255);
    PultForm->Shape1MouseLeave();
    EXPECT_EQ(PultForm->AlphaBlendValue(), 100);
    EXPECT_FALSE(PultForm->sbPlay->isVisible());
    EXPECT_TRUE(PultForm->lStatus->isVisible());
}

TEST_F(PlayPanel, ATickWithThePointerElsewhereHidesItAndRestoresTheRestingOpacityAlsoWhileFading) {
    // Both passes run in a fresh program, one with the source at rest and one with it fading.
    for (const bool fading : {false, true}) {
        SCOPED_TRACE(fading ? "fading" : "at rest");
        TearDown();
        SetUp();
        StartWindows({400});
        TForm1* w = WindowList.first();
        Hover(w);
        ASSERT_TRUE(PultForm->isVisible());
        PultForm->Timer1Timer();
        EXPECT_EQ(w->AlphaBlendValue(), 255) << "opaque while the pointer is on it";
        w->Fading = fading;
        PointElsewhere();
        PultForm->Timer1Timer();
        EXPECT_FALSE(PultForm->isVisible());
        EXPECT_FALSE(PultForm->Timer1->isActive());
        // 150 is the MaxBlendValue written for the window, and it comes back even when Fading was
        // set.
        EXPECT_EQ(w->AlphaBlendValue(), 150);
        w->Fading = false;
    }
}

TEST_F(PlayPanel, AFrameEdgeOrAnotherWindowOverItsPlaceCountsAsElsewhere) {
    StartWindows({400});
    TForm1* w = WindowList.first();
    Hover(w);
    ASSERT_TRUE(PultForm->IsMouseOverPanel());
    PointAtPanel();
    EXPECT_TRUE(PultForm->IsMouseOverPanel());

    // An 8 px edge child over the window's left side, matching the written FrameWidth; a pointer
    // at x = 3 lands on it rather than on the picture.
    auto* edge = new TTiledPanel(w, "Edge");
    edge->setGeometry(0, 0, 8, w->height());
    edge->show();
    pointer = w->mapToGlobal(QPoint(3, w->height() / 2));
    EXPECT_FALSE(PultForm->IsMouseOverPanel());
    delete edge;

    PointAt(w);
    // A raised frameless tool window that covers the panel's place with 10 px to spare on each
    // side.
    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    cover.setGeometry(PultForm->geometry().adjusted(-10, -10, 10, 10));
    cover.show();
    cover.raise();
    PultForm->hide();
    PultForm->Timer1Timer();
    EXPECT_FALSE(PultForm->IsMouseOverPanel());
}

TEST_F(PlayPanel, ALeaveOfThePictureOntoThePanelKeepsIt) {
    StartWindows({400});
    Hover(WindowList.first());
    PointAtPanel();
    // A leave of the picture with the pointer on the panel keeps the panel shown; only pointing
    // elsewhere hides it.
    PultForm->HideUnlessPointerOnPanel();
    EXPECT_TRUE(PultForm->isVisible());
    PointElsewhere();
    PultForm->HideUnlessPointerOnPanel();
    EXPECT_FALSE(PultForm->isVisible());
}

TEST_F(PlayPanel, RemovingItsSourceHidesItStopsTheTimerAndDropsTheReference) {
    StartWindows({400, 400});
    TForm1* w = WindowList.at(1);
    Hover(w);
    ASSERT_TRUE(PultForm->Timer1->isActive());
    // Deleting the source window has to clear the panel's reference, hide the panel and stop its
    // timer.
    delete w;
    EXPECT_EQ(PultForm->SourceForm(), nullptr);
    EXPECT_FALSE(PultForm->isVisible());
    EXPECT_FALSE(PultForm->Timer1->isActive());
    // A tick without a source rests as well.
    PultForm->Timer1->start();
    PultForm->Timer1Timer();
    EXPECT_FALSE(PultForm->Timer1->isActive());
}

} // namespace
