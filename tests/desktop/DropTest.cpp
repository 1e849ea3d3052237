// Real file drops from another program onto a picture window: pressed on the drag source, carried
// across the screen and let go over the picture, then the drop menu answered from the keyboard.
#include "DesktopFixture.h"
#include "TestSupport.h"

namespace {

using namespace desktoptest;

// Red is the picture shown before the drop and Green the dropped ones, so one probe pixel tells
// which picture the window shows.
const QColor Red(200, 40, 40);
const QColor Green(40, 200, 40);

enum class After { Replaced, Added, NewWindow };

struct DropCase {
    const char* name;
    // xdotool key names sent once the drop menu is open: one Down lands on Replace, two on Add to
    // list, three on New, then Return picks it.
    const char* keys; // the drop menu: Replace, Add to list, New
    After after;
};

// gtest prints a case by its name in failure messages.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

const DropCase dropCases[] = {
    {"Replace", "Down Return", After::Replaced},
    {"AddToList", "Down Down Return", After::Added},
    {"New", "Down Down Down Return", After::NewWindow},
};

class Drop : public DesktopTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drop, TheMenusChoiceTakesTheDroppedPictures) {
    const DropCase& c = GetParam();
    const QPoint place(60, 70);
    const QString shown = MakeBmp(program->ScratchFolder() + "shown.bmp", {400, 300}, Red);
    const QString first = MakeBmp(program->ScratchFolder() + "first.bmp", {400, 300}, Green);
    const QString second = MakeBmp(program->ScratchFolder() + "second.bmp", {300, 400}, Green);
    // Not a picture: skipped.
    testsupport::WriteBytes(program->ScratchFolder() + "notes.txt", "text");
    program->WritePlayList("1", {shown});
    // Window 1 stands at (60, 70) with a 320 x 240 box, which WindowAt(place) then checks.
    program->WriteListIni("[1]\r\nImageWidth=320\r\nImageHeight=240\r\nTop=70\r\nLeft=60\r\n");
    program->Start();
    ASSERT_NE(WindowAt(place), 0u) << "the window is not at its stored place";
    // (100, 110) lies inside the box; the pointer is put there before sampling its colour.
    const QPoint probe = place + QPoint(40, 40);
    display->MouseMove(probe);
    ASSERT_TRUE(Near(PixelOnceNear(probe, Red), Red)) << "the picture does not show";

    // Two pictures with a text file between them, so the playlists below must hold first and
    // second in order, without notes.txt.
    DragSource source(*display, {first, program->ScratchFolder() + "notes.txt", second}, {700, 500});
    const auto from = source.WaitShown();
    ASSERT_TRUE(from) << "the drag source does not show";
    ASSERT_TRUE(source.StartDrag()) << "no drag";
    // The box's centre: (60 + 160, 70 + 120) = (220, 190).
    const QPoint target = place + QPoint(160, 120);
    // Twelve steps let the window see the drag pass over it before the release.
    display->MouseGlide(from->center(), target, 12);
    ASSERT_TRUE(source.WaitTaken()) << "the window does not take the files";
    display->MouseUp(1);
    // The menu opens at the pointer.
    ASSERT_TRUE(WaitUntil([&] { return program->PopupAt(target).has_value(); }))
        << "no drop menu; windows:\n"
        << program->DescribeWindows().toStdString();
    display->Key(c.keys);
    EXPECT_EQ(source.WaitResult(), "copy") << "a drop is always taken as a copy";

    switch (c.after) {
    case After::Replaced:
        EXPECT_TRUE(WaitUntil([&] {
            // Replace leaves exactly the dropped pictures in the playlist, the shown one gone.
            return program->PlayList("1") == QStringList{first, second};
        })) << program->PlayList("1").join(", ").toStdString();
        display->MouseMove(probe);
        EXPECT_TRUE(Near(PixelOnceNear(probe, Green), Green)) << "the first dropped picture shows at once";
        break;
    case After::Added:
        EXPECT_TRUE(WaitUntil([&] {
            return program->PlayList("1") == QStringList{shown, first, second};
        })) << program->PlayList("1").join(", ").toStdString();
        // The pointer still rests at target inside the window, so the probe is read without a new
        // move.
        EXPECT_TRUE(Near(PixelOnceNear(probe, Red), Red)) << "adding loads nothing";
        break;
    case After::NewWindow: {
        // 20 px right of and below the window the files were dropped on, where it stands on screen.
        const quint64 made = WindowAt(place + QPoint(20, 20), 2);
        EXPECT_NE(made, 0u) << "no new window at (80, 90)";
        QStringList sections;
        EXPECT_TRUE(WaitUntil([&] {
            sections = program->ListSections();
            // Without section 1 only the new window's section should remain: exactly one, holding
            // the two dropped pictures.
            sections.removeAll("1");
            return sections.size() == 1 && program->PlayList(sections.first()) == QStringList{first, second};
        })) << sections.join(", ").toStdString();
        EXPECT_EQ(program->PlayList("1"), QStringList{shown}) << "the window dropped on keeps its playlist";
        break;
    }
    }
}

// Each case's name becomes its test name, such as Menu/Drop.Replace.
INSTANTIATE_TEST_SUITE_P(Menu, Drop, ::testing::ValuesIn(dropCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
