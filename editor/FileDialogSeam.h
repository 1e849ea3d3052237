#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every file dialog of the editor goes through this one seam. The program installs a handler that
// shows a real dialog; tests install one that answers at once.

enum class TFileDialogKind { Open, Save };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    // Filter in the form "Description|pattern|Description|pattern".
    QString Filter;
    QString InitialDir;
    // The name the dialog offers at first.
    QString FileName;
    QWidget* Parent = nullptr;
};

// The chosen path; '' when the dialog was cancelled.
using TFileDialogHandler = std::function<QString(const TFileDialogRequest&)>;

// Installs the handler and returns the one it replaces. Without a handler every dialog is cancelled.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);

// Asks the installed handler; call on the user-interface thread.
QString ExecuteFileDialog(const TFileDialogRequest& request);
