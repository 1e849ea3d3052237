/*
 * Shows a message box by turning the request's button flags into Qt standard buttons through one
 * table, then turning the clicked Qt button back into a modal result through the same table.
 * mrCancel is the answer handed to RunModal together with the box.
 */
#include "ModalRun.h"
#include "RealDialogs.h"

#include <QMessageBox>

namespace {

// Each row pairs a button flag with its Qt button and the result reported for it. Both directions
// read this table, so a row added here is both shown and reported.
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

int ShowRealMessageBox(const TMessageBoxRequest& request) {
    QMessageBox::StandardButtons shown;
    for (const auto& b : buttons)
        if (request.Buttons & b.button)
            shown |= b.standard;
    const QString caption =
        request.Caption.isEmpty() ? QApplication::applicationDisplayName() : request.Caption;
    // If no flag matches a row, shown stays empty and the box gets a lone OK button.
    auto* box = new QMessageBox(IconOf(request.Type), caption, request.Text, shown ? shown : QMessageBox::Ok,
                                realdialogs::OwnerFor(request.Owner));
    return realdialogs::RunModal(box, int(mrCancel), [](QMessageBox&, int chosen) {
        for (const auto& b : buttons)
            if (chosen == b.standard)
                return int(b.result);
        // Any chosen value that matches no row, including one that is no standard button at all,
        // reads as mrCancel.
        return int(mrCancel);
    });
}
