/*
 * Installs handlers that answer the program's message-box and file-dialog requests with real Qt
 * dialogs.
 */
#include "SystemDialogs.h"

#include "Dialogs.h"
#include "FileDialogSeam.h"
#include "RealMessageBox.h"

#include <QApplication>
#include <QFileDialog>

namespace oseditor {

namespace {

QString ShowRealFileDialog(const TFileDialogRequest& request) {
    QFileDialog dialog(request.Parent, QString(), request.InitialDir,
                       QtFileFilters(request.Filter).join(QStringLiteral(";;")));
    if (request.Kind == TFileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The name is taken as typed, and an existing file is replaced without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    // A cancelled dialog or an empty selection returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void InstallSystemDialogs() {
    SetMessageBoxHandler([](const TMessageBoxRequest& request) {
        // The window that is active when the request arrives becomes the box's parent.
        return ShowRealMessageBox(request, QApplication::activeWindow());
    });
    SetFileDialogHandler(ShowRealFileDialog);
}

} // namespace oseditor
