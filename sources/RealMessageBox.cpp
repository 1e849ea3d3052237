/*
 * Turns a message request into a modal QMessageBox. One table maps the requested buttons to
 * standard buttons, the type picks the icon, and the button clicked is mapped back to a modal
 * result.
 */
#include "RealMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

const struct {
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

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int ShowRealMessageBox(const TMessageBoxRequest& request, QWidget* parent) {
    QMessageBox::StandardButtons shown;
    for (const auto& b : buttons)
        if (request.Buttons & b.button)
            shown |= b.standard;
    const QString caption =
        request.Caption.isEmpty() ? QApplication::applicationDisplayName() : request.Caption;
    // The parent may go away while the box is open and take the box with it.
    QPointer box =
        new QMessageBox(IconOf(request.Type), caption, request.Text, shown ? shown : QMessageBox::Ok, parent);
    const int chosen = box->exec();
    // exec runs a nested event loop. If the box died with its parent, the QPointer is null and
    // deleting it does nothing.
    delete box.data();
    for (const auto& b : buttons)
        if (chosen == b.standard)
            return b.result;
    // Any exec result that matches no table entry counts as Cancel.
    return mrCancel;
}
