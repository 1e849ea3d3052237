#include "Shell.h"

#include "DataFolders.h"
#include "Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace shell {

void SetIdlePriority() {
    // On Linux the nice value belongs to each thread, and new threads inherit their creator's:
    // lower every thread that already runs, then the calling one (which the rest inherit from).
    const QStringList tids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tids) {
        bool ok = false;
        const int id = tid.toInt(&ok);
        if (ok)
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), 19);
    }
    ::setpriority(PRIO_PROCESS, 0, 19);
}

bool MoveToTrash(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo source(QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path)));
    if (!source.exists() && !source.isSymLink())
        return false;
    // Qt moves into the working folder, and calls that success, when it cannot set up the home
    // trash: make sure the trash it will use is ours and exists before anything moves.
    const QString dataHome = datafolders::UserDataHome();
    if (dataHome.isEmpty() ||
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) != dataHome)
        return false;
    const QString trash = dataHome + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(source.filePath(), &inTrash))
        return false;
    if (!QDir::isAbsolutePath(inTrash)) {
        // Landed somewhere unexpected: put it back rather than report it as trashed.
        QFile::rename(inTrash, source.filePath());
        return false;
    }
    return true;
}

void Launch(const QString& file, const QString& parameters, const QString& folder) {
    if (file.isEmpty())
        return;
    QString target = file;
    if (!folder.isEmpty() && QDir::isRelativePath(file) && QFileInfo::exists(QDir(folder).filePath(file)))
        target = QDir(folder).absoluteFilePath(file);
    if (parameters.isEmpty()) {
        const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                                   : QUrl::fromUserInput(target, folder);
        // Only an address with its scheme goes out: nothing else reaches the opener as an option.
        if (!url.isValid() || url.scheme().isEmpty())
            return;
        if (QGuiApplication::instance())
            QDesktopServices::openUrl(url);
        else
            QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
        return;
    }
    QProcess::startDetached(target, QProcess::splitCommand(parameters), folder);
}

QString PathArgument(const QString& path) {
    if (path.startsWith(QLatin1Char('-')))
        return QStringLiteral("./") + path;
    return path;
}

QString AutostartEntryPath() {
    const QString config = datafolders::ConfigHome();
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/autostart/glimmora.desktop");
}

QString AutostartExecValue(const QString& programPath) {
    // Argument quoting first: inside double quotes ", `, $ and \ take a backslash; % starts a
    // field code and is doubled. Then the string-value escapes of the entry file itself.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

namespace {

[[noreturn]] void RaiseAutostart(const QString& what, const QString& path, const QString& reason) {
    throw EInOutError(QStringLiteral("Cannot %1 the autostart entry \"%2\": %3").arg(what, path, reason));
}

} // namespace

void WriteAutostartEntry(const QString& programPath) {
    const QString path = AutostartEntryPath();
    if (path.isEmpty())
        RaiseAutostart(QStringLiteral("write"), QStringLiteral("autostart/glimmora.desktop"),
                       QStringLiteral("there is no configuration folder"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        RaiseAutostart(QStringLiteral("write"), path,
                       QStringLiteral("the folder \"%1\" cannot be made").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        RaiseAutostart(QStringLiteral("write"), path, file.errorString());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Glimmora\n"
                                         "Exec=") +
                          AutostartExecValue(programPath) +
                          QStringLiteral("\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n");
    file.write(entry.toUtf8());
    if (!file.commit())
        RaiseAutostart(QStringLiteral("write"), path, file.errorString());
}

void RemoveAutostartEntry() {
    const QString path = AutostartEntryPath();
    if (path.isEmpty())
        return; // no configuration folder: no entry either
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || errno == ENOTDIR)
        return;
    RaiseAutostart(QStringLiteral("remove"), path, QString::fromLocal8Bit(strerror(errno)));
}

void SetAutostart(bool on, const QString& programPath) {
    if (on)
        WriteAutostartEntry(programPath);
    else
        RemoveAutostartEntry();
}

} // namespace shell
