/*
 * Tests two window commands. Show-one mode uses a shared timer to show one window at a time. The
 * caption editor swaps a label for a line edit and stores the text only on Return or Enter.
 * Visible() lists each window's visibility in WindowList order, and ShowOne sets the step delay to
 * zero so that fades finish at once.
 */
#include "WindowsFixture.h"

#include <QFocusEvent>
#include <QTest>

namespace {

using viewertest::PictureWindows;

QList<bool> Visible() {
    QList<bool> visible;
    for (TForm1* window : Program().WindowList)
        visible << window->isVisible();
    return visible;
}

// Show-one mode with fades that do not pause between their steps; the mode's timer and its delay
// are the run's, and go with it.
class ShowOne : public PictureWindows {
protected:
    void SetUp() override {
        PictureWindows::SetUp();
        TForm1::SetShowOneStepDelay(std::chrono::milliseconds(0));
    }
};

TEST_F(ShowOne, ShowsTheWindowsInTurnAndOffShowsAllOpaque) {
    // MaxBlendValue is set to 120, yet the window shown in the mode and every window after it is
    // turned off end fully opaque at 255.
    StartWindows({{100, 100}, {300, 100}, {500, 100}}, "MaxBlendValue=120\r\n");
    TForm1* second = Program().WindowList.at(1);
    second->Commands().aShowOne->trigger();
    EXPECT_TRUE(TForm1::ShowOneTimer()->Enabled());
    // Turning the mode on leaves only the first window shown. Each EnumTimerTimer tick moves on
    // one window: the second, then the third, then back to the first.
    EXPECT_EQ(Visible(), (QList<bool>{true, false, false}));
    TForm1::EnumTimerTimer();
    EXPECT_EQ(Visible(), (QList<bool>{false, true, false}));
    EXPECT_EQ(second->AlphaBlendValue(), 255);
    TForm1::EnumTimerTimer();
    TForm1::EnumTimerTimer();
    EXPECT_EQ(Visible(), (QList<bool>{true, false, false})) << "wraps from the last to the first";
    EXPECT_TRUE(TForm1::ShowOneTimer()->Enabled());

    // The first window goes: the mode goes on without it.
    delete Program().WindowList.first();
    // Form1 is cleared along with the deleted window, so nothing points at it.
    Program().Form1 = nullptr;
    TForm1::EnumTimerTimer();
    EXPECT_EQ(Visible(), (QList<bool>{true, false})) << "with none visible the first comes next";

    // A second trigger turns the mode off: the timer stops and every window shows.
    second->Commands().aShowOne->trigger();
    EXPECT_FALSE(TForm1::ShowOneTimer()->Enabled());
    EXPECT_EQ(Visible(), (QList<bool>{true, true}));
    for (TForm1* window : Program().WindowList)
        EXPECT_EQ(window->AlphaBlendValue(), 255);
}

class CaptionEditor : public PictureWindows {
protected:
    // Opens the editor and checks that it takes the label's place, row and text before typing the
    // new text.
    void Edit(const QString& text) {
        w->Commands().aEditLabel->trigger();
        ASSERT_TRUE(w->Edit1->isVisibleTo(w));
        ASSERT_FALSE(w->Label1->isVisibleTo(w));
        EXPECT_EQ(w->Edit1->y(), w->Label1->y());
        EXPECT_EQ(w->Edit1->text(), w->Label1->text());
        w->Edit1->setText(text);
    }
    void ExpectClosed() {
        EXPECT_FALSE(w->Edit1->isVisibleTo(w));
        EXPECT_TRUE(w->Label1->isVisibleTo(w));
    }
    QString StoredCaption() { return Program().ListIni->ReadString(w->ID, "Caption", "<none>"); }
    TForm1* w = nullptr;
};

TEST_F(CaptionEditor, EnterStoresTheTextEscapeAndFocusLossDoNot) {
    StartWindows({{100, 100}});
    w = Program().WindowList.first();
    // Label3's text is kept to check that the label returns to it and that the shadow keeps it.
    const QString shadow = w->Label3->text();

    Edit("dropped");
    QTest::keyClick(w->Edit1, Qt::Key_Escape);
    ExpectClosed();
    Edit("lost");
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->Edit1, &focusOut);
    ExpectClosed();
    // Neither Escape nor losing focus stored anything.
    EXPECT_EQ(StoredCaption(), "<none>");
    EXPECT_EQ(w->Label1->text(), shadow);

    Edit("kept");
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    ExpectClosed();
    EXPECT_EQ(StoredCaption(), "kept");
    EXPECT_EQ(w->Label1->text(), "kept");

    // Keypad Enter stores too, and an empty text is stored as empty rather than skipped.
    Edit("");
    QTest::keyClick(w->Edit1, Qt::Key_Enter);
    EXPECT_EQ(StoredCaption(), "");
    EXPECT_EQ(w->Label1->text(), "");
    EXPECT_EQ(w->Label3->text(), shadow) << "the shadow keeps its text";
}

} // namespace
