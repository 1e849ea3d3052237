#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Starting an editor on a window's script or on its playlist file.

struct TProgramLaunch {
    QString Program;
    QStringList Arguments;
    friend bool operator==(const TProgramLaunch&, const TProgramLaunch&) = default;
};

// Both hand over the path so that it cannot be read as an option (shell::PathArgument).

// The editor "oseditor" in the program folder with the item as its one argument, when the item's
// extension in any case is ".script" and the editor's file exists; the script need not exist, the
// editor reports that itself. None otherwise.
std::optional<TProgramLaunch> ScriptEditorLaunch(const QString& item, const QString& programFolder);

// The list editor, a program named as it stands (blanks and all), with the playlist file as its
// one argument; the file need not exist. None without a program.
std::optional<TProgramLaunch> ListEditorLaunch(const QString& listEditor, const QString& playListFile);

// Starts the program on its own, without a shell; false when it could not be started.
bool StartDetached(const TProgramLaunch& launch);

// Starts the editor on the item when it is a script: the editor in editorFolder, or beside the
// running program when that is ''. Reports nothing.
void OpenScriptEditor(const QString& item, const QString& editorFolder = QString());
