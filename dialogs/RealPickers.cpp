/*
 * Shows the font, colour, popup-menu and modal-form dialogs over the owner OwnerFor picks.
 * Cancelling gives none, -1 or Rejected. The menu and the form are watched through a QPointer, so
 * one deleted during its own exec also reads as cancelled.
 */
#include "ModalRun.h"
#include "RealDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QMenu>

using realdialogs::OwnerFor;
using realdialogs::RunModal;

std::optional<QFont> ShowRealFontDialog(const TFontDialogRequest& request) {
    auto* dialog = new QFontDialog(request.Initial, OwnerFor(request.Owner));
    return RunModal(dialog, std::optional<QFont>(), [](QFontDialog& done, int result) {
        return result == QDialog::Accepted ? std::optional(done.selectedFont()) : std::nullopt;
    });
}

std::optional<QColor> ShowRealColorDialog(const TColorDialogRequest& request) {
    auto* dialog = new QColorDialog(request.Initial, OwnerFor(request.Owner));
    return RunModal(dialog, std::optional<QColor>(), [](QColorDialog& done, int result) {
        return result == QDialog::Accepted ? std::optional(done.selectedColor()) : std::nullopt;
    });
}

int ShowRealPopupMenu(const TPopupMenuRequest& request) {
    QPointer menu = new QMenu(OwnerFor(request.Owner));
    // Each action stores its index in Items, so separators, which get no action, leave the indices
    // lined up with Items: for {"Cut", "", "Paste"}, Paste carries 2.
    for (qsizetype i = 0; i < request.Items.size(); ++i) {
        if (request.Items.at(i).isEmpty())
            menu->addSeparator();
        else
            menu->addAction(request.Items.at(i))->setData(int(i));
    }
    const QAction* chosen = menu->exec(request.At);
    // If the menu was deleted during exec (with its owner), chosen may point into it, so it is not
    // read.
    if (!menu)
        return -1;
    const int index = chosen ? chosen->data().toInt() : -1;
    // The menu is deleted here; otherwise it would stay alive as a child of its owner.
    delete menu.data();
    return index;
}

int ShowRealModalForm(const TModalFormRequest& request) {
    realdialogs::KeepAboveWithoutOwner(*request.Form);
    const QPointer<QDialog> form = request.Form;
    const int result = form->exec();
    // The result of exec counts only if the form survived it; a form deleted meanwhile gives
    // Rejected.
    return form ? result : int(QDialog::Rejected);
}
