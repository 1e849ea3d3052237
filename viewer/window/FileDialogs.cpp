/*
 * Runs the window's open-file and folder dialogs through ExecuteFileDialog. Each component's
 * settings are copied into a request whose owner is the component's parent widget, and the choice
 * is kept back in the component.
 */
#include "FileDialogs.h"

#include "FileDialogSeam.h"

#include <QWidget>

bool TOpenDialog::Execute() {
    TFileDialogRequest request;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.MultiSelect = MultiSelect;
    request.Owner = qobject_cast<QWidget*>(parent());
    Files = ExecuteFileDialog(request);
    return !Files.isEmpty();
}

bool TBrowseForFolderDialog::Execute() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Folder;
    request.InitialDir = Directory;
    request.Owner = qobject_cast<QWidget*>(parent());
    const QStringList chosen = ExecuteFileDialog(request);
    // A cancelled or empty choice leaves Directory as it was, so the next Execute starts there
    // again.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    Directory = chosen.first();
    return true;
}
