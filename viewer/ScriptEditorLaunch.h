#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Starting the script editor on a playlist item.

struct TProgramLaunch {
    QString Program;
    QStringList Arguments;
    friend bool operator==(const TProgramLaunch&, const TProgramLaunch&) = default;
};

// The editor "oseditor" in the program folder with the item as its one argument, when the item's
// extension in any case is ".script" and the editor's file exists; the script need not exist, the
// editor reports that itself. None otherwise.
std::optional<TProgramLaunch> ScriptEditorLaunch(const QString& item, const QString& programFolder);

// Starts the program on its own, without a shell; false when it could not be started.
bool StartDetached(const TProgramLaunch& launch);

// Starts the editor beside the running program on the item when it is a script. Reports nothing.
void OpenScriptEditor(const QString& item);
