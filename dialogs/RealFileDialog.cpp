#include "ModalRun.h"
#include "RealDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QSettings>

namespace {

// Qt's file dialog writes its history and layout to QtProject.conf when it goes; the programs keep
// nothing of the kind, so the file is put back as it was before the dialog.
class TQtSettingsKeeper {
public:
    TQtSettingsKeeper() : FPath(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()) {
        QFile file(FPath);
        FExisted = file.open(QIODevice::ReadOnly);
        if (FExisted)
            FBytes = file.readAll();
    }
    ~TQtSettingsKeeper() {
        if (!FExisted) {
            QFile::remove(FPath);
            return;
        }
        QFile file(FPath);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == FBytes)
            return;
        file.close();
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(FBytes);
    }
    TQtSettingsKeeper(const TQtSettingsKeeper&) = delete;
    TQtSettingsKeeper& operator=(const TQtSettingsKeeper&) = delete;

private:
    QString FPath;
    bool FExisted = false;
    QByteArray FBytes;
};

void SetUp(QFileDialog& dialog, const TFileDialogRequest& request) {
    switch (request.Kind) {
    case TFileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case TFileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The name is taken as typed, and an existing file is replaced without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case TFileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        // Without a folder of its own the picker starts at the root of the file system.
        if (request.InitialDir.isEmpty())
            dialog.setDirectory(QStringLiteral("/"));
        return;
    }
    const QStringList filters = QtFileFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.FilterIndex - 1));
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
}

} // namespace

QStringList ShowRealFileDialog(const TFileDialogRequest& request) {
    const TQtSettingsKeeper keeper;
    auto* dialog = new QFileDialog(realdialogs::OwnerFor(request.Owner), QString(), request.InitialDir);
    SetUp(*dialog, request);
    return realdialogs::RunModal(dialog, QStringList(), [](QFileDialog& done, int result) {
        return result == QDialog::Accepted ? done.selectedFiles() : QStringList();
    });
}

QStringList QtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.simplified());
    }
    return filters;
}
