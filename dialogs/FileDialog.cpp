/*
 * Copies the kept settings into a request and asks the file-dialog seam. What comes back is kept
 * for the next Execute.
 */
#include "FileDialog.h"

TFileDialogRequest TFileDialog::Request(QWidget* owner) const {
    TFileDialogRequest request;
    request.Kind = Kind;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.MultiSelect = MultiSelect;
    request.Owner = owner;
    return request;
}

bool TFileDialog::Execute(QWidget* owner) {
    Files = ExecuteFileDialog(Request(owner));
    // A handler that answers with an empty path has chosen nothing.
    if (!Files.isEmpty() && Files.first().isEmpty())
        Files.clear();
    // After a cancel, FileName keeps its earlier value, so the next dialog offers the same name
    // again.
    if (Files.isEmpty())
        return false;
    FileName = Files.first();
    return true;
}
