#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The window's file and folder dialogs as components: their settings, and Execute, which asks
// through the file-dialog seam with the owning window as the dialog's owner.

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
