/*
 * Tests the copy commands of a running picture window through the clipboard: the address commands
 * copy the shown URL and command, or those of the current history entry while history is shown,
 * and the image commands copy the picture alone or the picture drawn in its frame.
 */
#include "WindowsFixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using viewertest::PictureWindows;

TEST_F(PictureWindows, TheAddressCommandsCopyTheShownOrTheHistoryEntrysValues) {
    StartWindows({{100, 100}});
    TForm1* w = Program().WindowList.first();
    QClipboard* clipboard = QGuiApplication::clipboard();
    w->ImageURL.clear();
    w->ImageCommand.clear();
    // Seeding "old" shows that an empty URL still overwrites the clipboard with "".
    clipboard->setText("old");
    w->Commands().aCopyImageURL->trigger();
    EXPECT_EQ(clipboard->text(), "");
    w->ImageURL = "https://example.org/a.jpg";
    w->ImageCommand = "https://example.org/a.html";
    w->Commands().aCopyImageURL->trigger();
    EXPECT_EQ(clipboard->text(), w->ImageURL);
    w->Commands().aCopyPageURL->trigger();
    EXPECT_EQ(clipboard->text(), w->ImageCommand);

    w->HistoryList.Add("u-new", "i", "c", "p-new");
    w->HistoryList.Add("u-newest", "i", "c", "p-newest");
    // Position 1 with IsHistory set makes both copies come from that history entry instead of
    // ImageURL and ImageCommand.
    w->HistoryList.Position = 1;
    w->IsHistory = true;
    w->Commands().aCopyImageURL->trigger();
    const QString historyURL = clipboard->text();
    w->Commands().aCopyPageURL->trigger();
    const QString historyCommand = clipboard->text();
    EXPECT_EQ(historyURL, w->HistoryList.CurListItem(w->HistoryList.URL));
    EXPECT_EQ(historyCommand, w->HistoryList.CurListItem(w->HistoryList.Command));
    EXPECT_NE(historyURL, w->ImageURL);
    EXPECT_TRUE(historyCommand.startsWith("p-"));
}

TEST_F(PictureWindows, TheImageCommandsCopyThePictureAndThePictureInItsFrame) {
    StartWindows({{100, 100}}, "FrameColor=255\r\n");
    TForm1* w = Program().WindowList.first();
    QClipboard* clipboard = QGuiApplication::clipboard();
    w->SetAlphaBlendValue(40); // the copy is not see-through

    w->Commands().aCopyImage->trigger();
    const QImage picture = clipboard->image();
    // The plain copy has the picture's own size and pixels.
    ASSERT_EQ(picture.size(), w->Image1->Picture().size());
    EXPECT_EQ(picture.pixelColor(60, 80).rgb(), w->Image1->Picture().pixelColor(60, 80).rgb());

    w->Commands().aCopyImageWithFrame->trigger();
    const QImage framed = clipboard->image();
    // The framed copy has Shape1's size, with the outline at the corner, the frame colour set
    // above just inside it, and the picture where Image1 sits.
    ASSERT_EQ(framed.size(), w->Shape1->size());
    EXPECT_EQ(framed.pixelColor(0, 0), QColor(Qt::black)) << "the frame's outline";
    EXPECT_EQ(framed.pixelColor(3, 3), QColor(Qt::red)) << "the frame colour at its edge";
    const QPoint inPicture = w->Image1->geometry().center();
    EXPECT_EQ(framed.pixelColor(inPicture).rgb(),
              w->Image1->grab().toImage().pixelColor(w->Image1->rect().center()).rgb());
}

} // namespace
