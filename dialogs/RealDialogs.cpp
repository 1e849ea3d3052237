/*
 * Points all six dialog seams at their real Qt dialogs and discards the handlers they replace.
 */
#include "RealDialogs.h"

void InstallRealDialogs() {
    SetMessageBoxHandler(ShowRealMessageBox);
    SetFileDialogHandler(ShowRealFileDialog);
    SetFontDialogHandler(ShowRealFontDialog);
    SetColorDialogHandler(ShowRealColorDialog);
    SetPopupMenuHandler(ShowRealPopupMenu);
    SetModalFormHandler(ShowRealModalForm);
}
