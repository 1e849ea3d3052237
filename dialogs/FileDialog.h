#pragma once

#include "FileDialogSeam.h"

#include <QObject>
#include <QString>
#include <QStringList>

// A file or folder dialog as a window's component, the one every dialog of the programs is asked
// through: settings kept between uses, as the class library's dialog components keep them, and
// what the last Execute chose.
class TFileDialog : public QObject {
public:
    explicit TFileDialog(TFileDialogKind kind, QObject* owner = nullptr) : QObject(owner), Kind(kind) {}

    TFileDialogKind Kind;
    // "Description|*.a;*.b|Description|*.c"; not for a folder.
    QString Filter;
    int FilterIndex = 1; // 1-based
    QString InitialDir;
    // The name offered at first; after a choice, the first file or the folder chosen, so the next
    // Execute offers it again.
    QString FileName;
    bool MultiSelect = false;
    // Everything the last Execute chose, in the dialog's order; none after a cancel.
    QStringList Files;

    // The request these settings make for a dialog over that window.
    TFileDialogRequest Request(QWidget* owner) const;
    // Shows the dialog through the file-dialog seam; true when something was chosen.
    bool Execute(QWidget* owner);
};
