/*
 * Checks that the About and Properties dialogs each open centred on the screen that holds the
 * pointer. The test program runs itself again as a child, with an offscreen platform set up with
 * two screens. The parent's test only starts and judges the child, while the parameterized test
 * only runs inside the child; each skips in the other process.
 */
#include "../../platform/ChildProcess.h"
#include "AboutForm.h"
#include "PropForm.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Two screens side by side, of other sizes, the second one lower: the primary screen's middle is
// far from the second one's.
const char* const TwoScreens = R"({"screens": [
    {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768},
    {"name": "right", "x": 1024, "y": 100, "width": 1600, "height": 900}
]})";

// The screens a process sees are fixed at its start, so the dialogs are placed in a child of this
// test program that runs on two offscreen screens.
TEST(SharedDialogPlaceInAChild, EveryDialogCentresOnTheScreenThePointerIsOn) {
    // The child skips this test so it does not start a child of its own.
    if (childprocess::IsChild())
        GTEST_SKIP();
    QTemporaryDir dir;
    const QString config = dir.path() + "/screens.json";
    testsupport::WriteBytes(config, TwoScreens);
    QProcess child;
    childprocess::Start(
        child, QStringLiteral("*SharedDialogPlace.*"),
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config}});
    // The child gets 120 s to finish.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A child where IsChild failed would skip every test and still exit 0, so the output must show
    // a pass and no skip.
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedDialogPlace : public ::testing::TestWithParam<DialogCase> {};

TEST_P(SharedDialogPlace, CentredOnTheScreenThePointerIsOn) {
    // In the parent there is only the primary screen, so the placement test waits for the child.
    if (!childprocess::IsChild())
        GTEST_SKIP() << "runs in the child of SharedDialogPlaceInAChild";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    const std::unique_ptr<QDialog> dialog = GetParam().make();
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        // The pointer goes 40, 30 px into each screen's available area.
        QCursor::setPos(area.topLeft() + QPoint(40, 30));
        dialog->show();
        const QPoint off = dialog->frameGeometry().center() - area.center();
        // The frame's middle may be up to 4 px off, counting x and y together.
        EXPECT_LE(off.manhattanLength(), 4)
            << screen->name().toStdString() << ": the dialog's middle is off by " << off.x() << ", "
            << off.y();
        // The dialog is hidden before the pointer moves, and the next show must place it again.
        dialog->hide();
    }
}

const DialogCase dialogCases[] = {
    {"About",
     [] {
         return std::unique_ptr<QDialog>(std::make_unique<TAboutForm>());
     }},
    {"Properties",
     [] {
         return std::unique_ptr<QDialog>(std::make_unique<TPropForm>());
     }},
};
INSTANTIATE_TEST_SUITE_P(Table, SharedDialogPlace, ::testing::ValuesIn(dialogCases));

} // namespace
