#pragma once

#include "Dialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Every file and folder dialog of the picture program goes through this seam. The program
// installs handlers that show real dialogs; tests install ones that answer at once.

struct TOpenFilesRequest {
    QString Filter;      // "Description|*.a;*.b|Description|*.c"
    int FilterIndex = 1; // 1-based
    QString InitialDir;
    bool MultiSelect = false;
};
// The chosen files in the dialog's order; none when the dialog is cancelled.
using TOpenFilesHandler = std::function<QStringList(const TOpenFilesRequest&)>;
// The chosen folder; '' when the dialog is cancelled.
using TBrowseFolderHandler = std::function<QString(const QString& startDir)>;

// Install a handler and get back the one replaced; an empty handler restores the real dialog.
TOpenFilesHandler SetOpenFilesHandler(TOpenFilesHandler handler);
TBrowseFolderHandler SetBrowseFolderHandler(TBrowseFolderHandler handler);

// The window's open-file dialog: its settings, and the files chosen by the last Execute.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    TOpenDialog(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }
    // True when the user chose at least one file.
    bool Execute();

    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    bool MultiSelect = true;
    QStringList Files;
};

// The window's folder picker: the folder chosen by the last Execute.
class TBrowseForFolderDialog : public QObject {
    Q_OBJECT
public:
    TBrowseForFolderDialog(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }
    bool Execute();

    QString Directory;
};
