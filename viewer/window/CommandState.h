#pragma once

// The picture window's commands, in the order of the form's action list; named as its actions.
enum class TWindowCommand {
    aNewPic,
    aSetImage,
    aCloseAll,
    aRemove,
    aOpenLst,
    aEditLabel,
    aShowOne,
    aRealSize,
    aStayonTop,
    aRandomOrder,
    aAddToList,
    aNewFolder,
    aSetDirectory,
    aAddDirToList,
    aAbout,
    aSetScript,
    aAddScript,
    aNewScript,
    aProperties,
    aEditScript,
    aPause,
    aPlay,
    aNext,
    aPrevious,
    aCopyImageURL,
    aCopyPageURL,
    aCopyImage,
    aCopyImageWithFrame,
    aOptions,
};

// What the commands' states follow: the window's switches and which shared dialogs are made.
struct TWindowFacts {
    bool RealSize = false;
    bool RandomOrder = false;
    bool OnTop = false;
    bool PropertiesDialog = false;
    bool OptionsDialog = false;
    bool AboutDialog = false;
};

// How a command shows: a command that is not visible has no menu entry, though it still runs
// when triggered.
struct TCommandState {
    bool Enabled = true;
    bool Visible = true;
    bool Checkable = false;
    bool Checked = false;
    bool operator==(const TCommandState&) const = default;
};

TCommandState CommandState(TWindowCommand command, const TWindowFacts& facts);
