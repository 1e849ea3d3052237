/*
 * Finds the per-user data, cache, config and runtime folders from the XDG variables, falling back
 * to folders under HOME or to the system temp folder. Also finds the folder that holds the
 * program.
 */
#include "DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString AbsoluteFromEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    // Relative or empty values are ignored, so the caller's fallback applies.
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return {};
    return QDir::cleanPath(value);
}

QString XdgHome(const char* variable, const char* belowHome) {
    const QString value = AbsoluteFromEnv(variable);
    if (!value.isEmpty())
        return value;
    const QString home = AbsoluteFromEnv("HOME");
    // Without an absolute HOME the result is empty.
    if (home.isEmpty())
        return {};
    // With XDG_DATA_HOME unset and HOME set to "/home/u", UserDataHome gives
    // "/home/u/.local/share".
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(belowHome));
}

QString WithTrailingSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

namespace datafolders {

QString UserDataHome() {
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

QString CacheHome() {
    return XdgHome("XDG_CACHE_HOME", ".cache");
}

QString ConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

QString RuntimeDir() {
    const QString runtime = AbsoluteFromEnv("XDG_RUNTIME_DIR");
    // A runtime folder that does not exist falls back to the temp folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

bool RuntimeDirIsShared() {
    return RuntimeDir() == QDir::tempPath();
}

QString ProgramFolder() {
    // applicationDirPath() needs the application object; before it exists (or in a tool
    // without one) the kernel still knows where the program file is.
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    // The trailing slash lets callers append a file name directly.
    return WithTrailingSlash(folder);
}

} // namespace datafolders
