#include "FileDialogs.h"

#include <QFileDialog>
#include <mutex>

namespace {

std::mutex handlerLock;
TOpenFilesHandler openFilesHandler;
TBrowseFolderHandler browseFolderHandler;

QStringList RealOpenFiles(const TOpenFilesRequest& request) {
    QFileDialog dialog(nullptr, QString(), request.InitialDir);
    dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = QtFileFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.FilterIndex - 1));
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
    std::lock_guard guard(handlerLock);
    std::swap(openFilesHandler, handler);
    return handler;
}

TBrowseFolderHandler SetBrowseFolderHandler(TBrowseFolderHandler handler) {
    std::lock_guard guard(handlerLock);
    std::swap(browseFolderHandler, handler);
    return handler;
}

QStringList QtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

bool TOpenDialog::Execute() {
    TOpenFilesHandler handler;
    {
        std::lock_guard guard(handlerLock);
        handler = openFilesHandler;
    }
    const TOpenFilesRequest request{Filter, FilterIndex, InitialDir, MultiSelect};
    Files = handler ? handler(request) : RealOpenFiles(request);
    return !Files.isEmpty();
}

bool TBrowseForFolderDialog::Execute() {
    TBrowseFolderHandler handler;
    {
        std::lock_guard guard(handlerLock);
        handler = browseFolderHandler;
    }
    const QString chosen = handler ? handler(Directory) : RealBrowseFolder(Directory);
    if (chosen.isEmpty())
        return false;
    Directory = chosen;
    return true;
}
