/*
 * Routes the open-file dialog and the folder picker through swappable handlers. Each Execute asks
 * its seam for the current handler and calls it, or shows a real QFileDialog when no handler is
 * installed. The Set functions install a handler and return the one they replace. The dialog
 * objects carry their settings in and their results out.
 */
#include "FileDialogs.h"

#include <QFileDialog>

namespace {

TDialogSeam<TOpenFilesHandler> openFilesSeam;
TDialogSeam<TBrowseFolderHandler> browseFolderSeam;

// FilterIndex is 1-based: index 2 with three filters selects filters.at(1). An index of 0, or one
// past the filter count, leaves the dialog on its default filter.
QStringList RealOpenFiles(const TOpenFilesRequest& request) {
    QFileDialog dialog(nullptr, QString(), request.InitialDir);
    dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = QtFileFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.FilterIndex - 1));
    // A cancelled dialog yields an empty list, which Execute treats as nothing chosen.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString RealBrowseFolder(const QString& startDir) {
    // Without a folder of its own the picker starts at the root of the file system.
    return QFileDialog::getExistingDirectory(nullptr, QString(),
                                             startDir.isEmpty() ? QStringLiteral("/") : startDir,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

} // namespace

TOpenFilesHandler SetOpenFilesHandler(TOpenFilesHandler handler) {
    return openFilesSeam.Set(std::move(handler));
}

TBrowseFolderHandler SetBrowseFolderHandler(TBrowseFolderHandler handler) {
    return browseFolderSeam.Set(std::move(handler));
}

// Files is overwritten on every call, so a cancel also clears the previous selection. The result
// is true only when at least one path came back.
bool TOpenDialog::Execute() {
    const TOpenFilesHandler handler = openFilesSeam.Get();
    const TOpenFilesRequest request{Filter, FilterIndex, InitialDir, MultiSelect};
    Files = handler ? handler(request) : RealOpenFiles(request);
    return !Files.isEmpty();
}

// Directory is replaced only by a non-empty answer, so a cancel keeps the start folder for the
// next call.
bool TBrowseForFolderDialog::Execute() {
    const TBrowseFolderHandler handler = browseFolderSeam.Get();
    const QString chosen = handler ? handler(Directory) : RealBrowseFolder(Directory);
    if (chosen.isEmpty())
        return false;
    Directory = chosen;
    return true;
}
