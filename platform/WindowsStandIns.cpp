#include "WindowsStandIns.h"

#include "DataFolders.h"
#include "Shell.h"
#include "Version.h"

#include <QDir>

bool DeleteToRecycleBin(const QString& path) {
    // The trash takes a path of any length, so unlike a fixed shell buffer there is no limit here.
    try {
        return shell::MoveToTrash(path);
    } catch (...) {
        return false;
    }
}

QString GetSpecialFolderPath(int csidl) {
    switch (csidl) {
    case CSIDL_APPDATA:
        return datafolders::UserDataHome();
    case CSIDL_COMMON_APPDATA:
        return datafolders::CacheHome();
    default:
        return {};
    }
}

namespace {

QString DataFolder(int csidl) {
    QString folder = GetSpecialFolderPath(csidl);
    if (folder.isEmpty())
        folder = datafolders::ProgramFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder); // a failure shows later, when the caller uses the folder
    return folder;
}

} // namespace

QString GetUserDataFolder() {
    return DataFolder(CSIDL_APPDATA);
}

QString GetCommonDataFolder() {
    return DataFolder(CSIDL_COMMON_APPDATA);
}

QString GetFileVersionText(quint8 mask) {
    const unsigned parts[] = {version::Major, version::Minor, version::Release, version::Build};
    QString text;
    for (int i = 0; i < 4; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += QString::number(parts[i] & 0xFFFF);
    }
    return text;
}

void LaunchFile(const QString& fileName, const QString& parameters, const QString& folder, int showCommand) {
    (void)showCommand; // windows always open in their normal state here
    shell::Launch(fileName, parameters, folder);
}
