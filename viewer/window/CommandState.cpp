/*
 * Works out how a window command's menu entry shows from a fixed set of window facts. Each command
 * starts from the default state: enabled, visible and not checkable. Only the cases named below
 * change that state.
 */
#include "CommandState.h"

TCommandState CommandState(TWindowCommand command, const TWindowFacts& facts) {
    TCommandState state;
    // The three switches become checkable entries whose check mark follows their fact. For
    // example, RealSize true makes the entry both checkable and checked.
    const auto toggle = [&state](bool on) {
        state.Checkable = true;
        state.Checked = on;
    };
    switch (command) {
    case TWindowCommand::aOpenLst:
    case TWindowCommand::aEditLabel:
    case TWindowCommand::aShowOne:
        state.Visible = false;
        break;
    case TWindowCommand::aRealSize:
        toggle(facts.RealSize);
        break;
    case TWindowCommand::aStayonTop:
        toggle(facts.OnTop);
        break;
    case TWindowCommand::aRandomOrder:
        toggle(facts.RandomOrder);
        break;
    // The shared dialogs are made after the windows; a command without its dialog stays off.
    case TWindowCommand::aProperties:
        state.Enabled = facts.PropertiesDialog;
        break;
    case TWindowCommand::aOptions:
        state.Enabled = facts.OptionsDialog;
        break;
    case TWindowCommand::aAbout:
        state.Enabled = facts.AboutDialog;
        break;
    default:
        break;
    }
    return state;
}
