#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every file and folder dialog of the programs goes through this one seam.

enum class TFileDialogKind { Open, Save, Folder };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    // "Description|*.a;*.b|Description|*.c"; not for a folder.
    QString Filter;
    int FilterIndex = 1; // 1-based
    // Where the dialog starts; a folder dialog without one starts at the root of the file system.
    QString InitialDir;
    // The name the dialog offers at first.
    QString FileName;
    // Open only: several files may be chosen.
    bool MultiSelect = false;
    // The window that asks, which owns the dialog.
    QWidget* Owner = nullptr;
};

// The chosen files in the dialog's order, or the one folder; none when the dialog is cancelled.
using TFileDialogHandler = std::function<QStringList(const TFileDialogRequest&)>;

// Installs the handler and returns the one it replaces. Without a handler every dialog is cancelled.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);

// Asks the installed handler; call on the user-interface thread.
QStringList ExecuteFileDialog(const TFileDialogRequest& request);
