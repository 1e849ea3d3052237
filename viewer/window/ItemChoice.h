#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TFileDialog;

// Choosing playlist items in the file dialogs, as the picture window and its properties dialog do,
// and the folders those choices start in.

// Where the next choice of pictures starts: the folder of the files chosen last, kept in conf.ini
// with its trailing separator; '' before the first choice.
QString PicturesStartFolder();
// The scripts that come with the program.
QString ScriptsStartFolder();

// The files chosen in the open dialog at that filter entry, started in that folder; none when
// cancelled. With rememberFolder the folder of the first file becomes PicturesStartFolder.
QStringList ChooseItemFiles(TFileDialog& dialog, QWidget* owner, int filterIndex, const QString& startFolder,
                            bool rememberFolder);
// The folder chosen in the folder dialog, which starts at the one chosen last; '' when cancelled.
QString ChooseItemFolder(TFileDialog& dialog, QWidget* owner);
