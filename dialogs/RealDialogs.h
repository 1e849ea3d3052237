#pragma once

#include "FileDialogSeam.h"
#include "MessageSeam.h"
#include "ModalFormSeam.h"
#include "PickerSeams.h"

// The real dialogs behind the seams. Each is modal over the window that asked, else over the active
// window; with neither it stays above other windows, so it never opens beneath a stay-on-top picture
// window. An owner that goes away while its dialog is open takes the dialog with it: that counts
// as cancel.

// Routes every dialog seam to these; each program calls it once at start.
void InstallRealDialogs();

// The button chosen; an empty caption takes the application's display name, no buttons get OK.
int ShowRealMessageBox(const TMessageBoxRequest& request);
// Qt's file dialog, which leaves no settings of its own behind (QtProject.conf).
QStringList ShowRealFileDialog(const TFileDialogRequest& request);
std::optional<QFont> ShowRealFontDialog(const TFontDialogRequest& request);
std::optional<QColor> ShowRealColorDialog(const TColorDialogRequest& request);
int ShowRealPopupMenu(const TPopupMenuRequest& request);
int ShowRealModalForm(const TModalFormRequest& request);

// "Description|*.a;*.b|Description|*.c" as the name filters a Qt file dialog takes:
// "Description (*.a *.b)", "Description (*.c)". A description without patterns is left out.
QStringList QtFileFilters(const QString& filter);
