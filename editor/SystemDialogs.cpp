#include "SystemDialogs.h"

#include "FileDialogSeam.h"
#include "MessageSeam.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace oseditor {

namespace {

int ShowRealMessageBox(const TMessageBoxRequest& request) {
    static const struct {
        TMsgDlgBtn button;
        QMessageBox::StandardButton standard;
        TModalResult result;
    } buttons[] = {{mbYes, QMessageBox::Yes, mrYes},
                   {mbNo, QMessageBox::No, mrNo},
                   {mbOK, QMessageBox::Ok, mrOk},
                   {mbCancel, QMessageBox::Cancel, mrCancel},
                   {mbAbort, QMessageBox::Abort, mrAbort},
                   {mbRetry, QMessageBox::Retry, mrRetry},
                   {mbIgnore, QMessageBox::Ignore, mrIgnore}};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.Type) {
    case mtWarning:
        icon = QMessageBox::Warning;
        break;
    case mtError:
        icon = QMessageBox::Critical;
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        break;
    case mtCustom:
        break;
    }
    QMessageBox::StandardButtons standard;
    for (const auto& b : buttons)
        if (request.Buttons & b.button)
            standard |= b.standard;
    if (!standard)
        standard = QMessageBox::Ok;
    const QString caption = request.Caption.isEmpty() ? QCoreApplication::applicationName() : request.Caption;
    QMessageBox box(icon, caption, request.Text, standard, QApplication::activeWindow());
    const int chosen = box.exec();
    for (const auto& b : buttons)
        if (chosen == b.standard)
            return b.result;
    return mrCancel;
}

QString ShowRealFileDialog(const TFileDialogRequest& request) {
    QFileDialog dialog(request.Parent, QString(), request.InitialDir, QtFileFilter(request.Filter));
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void InstallSystemDialogs() {
    SetMessageBoxHandler(ShowRealMessageBox);
    SetFileDialogHandler(ShowRealFileDialog);
}

} // namespace oseditor
