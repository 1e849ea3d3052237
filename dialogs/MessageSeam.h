#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every modal message box of the programs goes through this one seam. The programs install a
// handler that shows a real box; tests install one that answers at once. The handler always runs on
// the user-interface thread: a worker thread that asks waits until the box is closed.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons a box offers, combined as bits.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// The button chosen.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

struct TMessageBoxRequest {
    QString Text;
    QString Caption; // empty: the application's title
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons = mbOK;
    // The window that asks, which owns the box; none from a worker thread.
    QWidget* Owner = nullptr;
};

using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;

// Installs the handler and returns the one it replaces. Without a handler a message goes to the
// standard error output and the first offered button of OK, Yes, Retry, Ignore, Abort, No, Cancel
// is taken as chosen.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

// Shows a modal box on the user-interface thread and returns the button chosen (a TModalResult).
// Called from another thread it waits for the answer. An exception the handler raises reaches the
// caller, on its own thread.
int ShowMessageBox(const TMessageBoxRequest& request);
int ShowMessageBox(const QString& text, const QString& caption = {}, TMsgDlgType type = mtCustom,
                   TMsgDlgButtons buttons = mbOK);

// A box with the text and an OK button under the application's title.
void ShowMessage(const QString& text);
