#include "Useful.h"

#include "DataFolders.h"
#include "IniFile.h"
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

QString ParseBetween(const QString& source, const QString& startMark, const QString& endMark) {
    if (startMark.isEmpty() || endMark.isEmpty())
        return {};
    const qsizetype start = source.indexOf(startMark, 0, Qt::CaseSensitive);
    if (start < 0)
        return {};
    const qsizetype from = start + startMark.size();
    const qsizetype end = source.indexOf(endMark, from, Qt::CaseSensitive);
    if (end < 0)
        return {};
    return source.mid(from, end - from);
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

void SaveFontToIni(TIniFile& ini, const QString& section, const QString& prefix, const TFont& font) {
    ini.WriteString(section, prefix + QStringLiteral("Name"), font.Name);
    ini.WriteInteger(section, prefix + QStringLiteral("CharSet"), font.CharSet);
    ini.WriteInteger(section, prefix + QStringLiteral("Color"), font.Color);
    ini.WriteInteger(section, prefix + QStringLiteral("Size"), font.Size);
    ini.WriteInteger(section, prefix + QStringLiteral("Style"), font.Style);
}

void LoadFontFromIni(const TIniFile& ini, const QString& section, const QString& prefix, TFont& font) {
    font.Name = ini.ReadString(section, prefix + QStringLiteral("Name"), font.Name);
    font.CharSet = ini.ReadInteger(section, prefix + QStringLiteral("CharSet"), font.CharSet) & 0xFF;
    font.Color = ini.ReadInteger(section, prefix + QStringLiteral("Color"), font.Color);
    font.Size = ini.ReadInteger(section, prefix + QStringLiteral("Size"), font.Size);
    font.Style = ini.ReadInteger(section, prefix + QStringLiteral("Style"), font.Style) & 0x0F;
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
