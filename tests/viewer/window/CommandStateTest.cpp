/*
 * Tests CommandState, which maps a window command and the window's facts, its switches and which
 * dialogs it has, to enabled, visible, checkable and checked. A table checks that each switch
 * checks only its own toggle, that each dialog command is enabled only by its own dialog, that
 * some commands are hidden and that the rest are plain whatever the facts. A second test holds
 * every action of a real window to the same mapping, before and after toggling two switches.
 */
#include "CommandState.h"

#include "WindowsFixture.h"

#include <gtest/gtest.h>

namespace {

using viewertest::PictureWindows;

// NoFacts leaves every fact false and AllFacts sets every one, for the cases that must not depend
// on them.
constexpr TWindowFacts NoFacts{};
constexpr TWindowFacts AllFacts{.RealSize = true,
                                .RandomOrder = true,
                                .OnTop = true,
                                .PropertiesDialog = true,
                                .OptionsDialog = true,
                                .AboutDialog = true};

// As the dialog cases expect, a default state is enabled, visible and not checkable.
constexpr TCommandState Plain{};
constexpr TCommandState Off{.Enabled = false};
constexpr TCommandState Hidden{.Visible = false};
constexpr TCommandState Toggle(bool checked) {
    return {.Checkable = true, .Checked = checked};
}

struct TStateCase {
    const char* what;
    TWindowCommand command;
    TWindowFacts facts;
    TCommandState expected;
};

// Each "not by the other switches" and "off without its dialog" case sets every other fact, so a
// command reading the wrong fact fails.
const TStateCase StateCases[] = {
    {"real size checked by RealSize", TWindowCommand::aRealSize, {.RealSize = true}, Toggle(true)},
    {"real size not by the other switches",
     TWindowCommand::aRealSize,
     {.RandomOrder = true, .OnTop = true},
     Toggle(false)},
    {"random order checked by RandomOrder",
     TWindowCommand::aRandomOrder,
     {.RandomOrder = true},
     Toggle(true)},
    {"random order not by the other switches",
     TWindowCommand::aRandomOrder,
     {.RealSize = true, .OnTop = true},
     Toggle(false)},
    {"stay on top checked by OnTop", TWindowCommand::aStayonTop, {.OnTop = true}, Toggle(true)},
    {"stay on top not by the other switches",
     TWindowCommand::aStayonTop,
     {.RealSize = true, .RandomOrder = true},
     Toggle(false)},
    {"properties off without its dialog",
     TWindowCommand::aProperties,
     {.OptionsDialog = true, .AboutDialog = true},
     Off},
    {"properties on with its dialog", TWindowCommand::aProperties, {.PropertiesDialog = true}, Plain},
    {"options off without its dialog",
     TWindowCommand::aOptions,
     {.PropertiesDialog = true, .AboutDialog = true},
     Off},
    {"options on with its dialog", TWindowCommand::aOptions, {.OptionsDialog = true}, Plain},
    {"about off without its dialog",
     TWindowCommand::aAbout,
     {.PropertiesDialog = true, .OptionsDialog = true},
     Off},
    {"about on with its dialog", TWindowCommand::aAbout, {.AboutDialog = true}, Plain},
    {"open list-file has no menu entry", TWindowCommand::aOpenLst, AllFacts, Hidden},
    {"edit label has no menu entry", TWindowCommand::aEditLabel, NoFacts, Hidden},
    {"show one has no menu entry", TWindowCommand::aShowOne, AllFacts, Hidden},
    {"play is plain whatever the window is", TWindowCommand::aPlay, AllFacts, Plain},
    {"pause is plain whatever the window is", TWindowCommand::aPause, AllFacts, Plain},
    {"next is plain with nothing set", TWindowCommand::aNext, NoFacts, Plain},
    {"close all is plain", TWindowCommand::aCloseAll, AllFacts, Plain},
    {"edit script is plain", TWindowCommand::aEditScript, AllFacts, Plain},
    {"copy image with frame is plain", TWindowCommand::aCopyImageWithFrame, NoFacts, Plain},
};

TEST(CommandState, FollowsTheWindowsSwitchesAndDialogs) {
    for (const TStateCase& c : StateCases) {
        // Every field is compared apart, so a failure names the field and the case.
        const TCommandState state = CommandState(c.command, c.facts);
        EXPECT_EQ(state.Enabled, c.expected.Enabled) << c.what;
        EXPECT_EQ(state.Visible, c.expected.Visible) << c.what;
        EXPECT_EQ(state.Checkable, c.expected.Checkable) << c.what;
        EXPECT_EQ(state.Checked, c.expected.Checked) << c.what;
    }
}

// Each action of a real window shows what CommandState says for its command and the window's facts.
void ExpectActionsShow(TForm1* w, const TWindowFacts& facts, const char* when) {
    const QList<QAction*> actions = w->Commands().Actions();
    // Actions are expected in the order of TWindowCommand, so index i is cast to its command; a
    // mismatch stops the helper before states are compared.
    for (int i = 0; i < actions.size(); ++i) {
        const auto command = TWindowCommand(i);
        QAction* action = w->Commands().Action(command);
        ASSERT_EQ(action, actions.at(i)) << when << ": " << i;
        const TCommandState state = CommandState(command, facts);
        const std::string name = action->objectName().toStdString();
        EXPECT_EQ(action->isCheckable(), state.Checkable) << when << ": " << name;
        EXPECT_EQ(action->isChecked(), state.Checked) << when << ": " << name;
        EXPECT_EQ(action->isVisible(), state.Visible) << when << ": " << name;
        // Qt keeps a hidden action disabled.
        EXPECT_EQ(action->isEnabled(), state.Enabled && state.Visible) << when << ": " << name;
    }
}

TEST_F(PictureWindows, EveryActionShowsItsCommandsStateAsTheWindowChanges) {
    StartWindows({{100, 100}}, "RealSize=1\r\nStayOnTop=1\r\n");
    TForm1* w = Program().WindowList.first();
    // The facts match the settings written above, and the dialog facts are left false, so the
    // dialog commands are expected disabled.
    ExpectActionsShow(w, {.RealSize = true, .OnTop = true}, "restored");
    // Triggering the toggles turns random order on and stay on top off, and the actions must
    // follow.
    w->Commands().aRandomOrder->trigger();
    w->Commands().aStayonTop->trigger();
    ExpectActionsShow(w, {.RealSize = true, .RandomOrder = true}, "switched");
}

} // namespace
