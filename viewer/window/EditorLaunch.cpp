/*
 * Builds the program and arguments for starting the script editor or the list editor, and can
 * start such a launch detached. The two builders only decide whether a launch applies, and return
 * none when it does not. StartDetached runs a launch, and OpenScriptEditor chains a builder with
 * it for one item.
 */
#include "EditorLaunch.h"

#include "DataFolders.h"
#include "PathParts.h"
#include "Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

std::optional<TProgramLaunch> ScriptEditorLaunch(const QString& item, const QString& programFolder) {
    if (pathparts::Extension(item) != QStringLiteral(".script"))
        return std::nullopt;
    const QString editor = QDir(programFolder).filePath(QStringLiteral("oseditor"));
    if (!QFileInfo(editor).isFile())
        return std::nullopt;
    return TProgramLaunch{editor, {shell::PathArgument(item)}};
}

std::optional<TProgramLaunch> ListEditorLaunch(const QString& listEditor, const QString& playListFile) {
    if (listEditor.isEmpty())
        return std::nullopt;
    return TProgramLaunch{listEditor, {shell::PathArgument(playListFile)}};
}

bool StartDetached(const TProgramLaunch& launch) {
    return QProcess::startDetached(launch.Program, launch.Arguments);
}

void OpenScriptEditor(const QString& item, const QString& editorFolder) {
    // An empty editorFolder falls back to the running program's folder. A non-script item or a
    // missing editor file starts nothing.
    const QString folder = editorFolder.isEmpty() ? datafolders::ProgramFolder() : editorFolder;
    if (const auto launch = ScriptEditorLaunch(item, folder))
        StartDetached(*launch);
}
