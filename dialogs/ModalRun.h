#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace realdialogs {

// The window a dialog opens over: the one that asked, else the active one.
inline QWidget* OwnerFor(QWidget* asked) {
    return asked ? asked->window() : QApplication::activeWindow();
}

// A dialog without an owner is kept above the picture windows, which may stay on top.
inline void KeepAboveWithoutOwner(QWidget& dialog) {
    if (!dialog.parentWidget())
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

// Runs a dialog made on the heap modally and reads the answer off it. The owner may go away
// meanwhile and take the dialog with it: then the answer is `cancelled`.
template <class Dialog, class Answer, class Read> Answer RunModal(Dialog* made, Answer cancelled, Read read) {
    KeepAboveWithoutOwner(*made);
    QPointer<Dialog> dialog = made;
    const int result = dialog->exec();
    if (!dialog)
        return cancelled;
    Answer answer = read(*dialog, result);
    delete dialog.data();
    return answer;
}

} // namespace realdialogs
