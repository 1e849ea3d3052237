/*
 * Keeps the start folder for picture choices in the program's conf.ini, under section InitFolders,
 * key Images. It also drives a TFileDialog to choose item files or a folder. Without a conf.ini,
 * nothing is read or written and the picture start folder is empty.
 */
#include "ItemChoice.h"

#include "DataFolders.h"
#include "FileDialog.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "PathParts.h"
#include "ProcessValues.h"

namespace {
const QString InitFolders = QStringLiteral("InitFolders");
const QString ImagesKey = QStringLiteral("Images");
} // namespace

QString PicturesStartFolder() {
    return Program().ConfIni ? Program().ConfIni->ReadString(InitFolders, ImagesKey, QString()) : QString();
}

QString ScriptsStartFolder() {
    return datafolders::ProgramFolder() + QStringLiteral("Scripts");
}

QStringList ChooseItemFiles(TFileDialog& dialog, QWidget* owner, int filterIndex, const QString& startFolder,
                            bool rememberFolder) {
    dialog.FilterIndex = filterIndex;
    dialog.InitialDir = startFolder;
    // The name chosen last would take the dialog back to its folder: the start folder decides.
    dialog.FileName.clear();
    if (!dialog.Execute(owner))
        return {};
    // Only the folder of the first chosen file is stored, and PicturesStartFolder reads it back
    // for the next choice.
    if (rememberFolder && Program().ConfIni)
        Program().ConfIni->WriteString(InitFolders, ImagesKey, pathparts::FolderPart(dialog.Files.first()));
    return dialog.Files;
}

QString ChooseItemFolder(TFileDialog& dialog, QWidget* owner) {
    // The folder chosen last is still in FileName, so the dialog opens there.
    dialog.InitialDir = dialog.FileName;
    return dialog.Execute(owner) ? dialog.FileName : QString();
}
