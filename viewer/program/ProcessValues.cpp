#include "ProcessValues.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "GlimmoraProgram.h"
#include "IniFile.h"
#include "PathParts.h"
#include "Unit1.h"
#include "WindowsStandIns.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

namespace {

bool IdInUse(const QString& id) {
    for (const TForm1* window : Program().WindowList)
        if (window->ID == id)
            return true;
    if (Program().ListIni && Program().ListIni->SectionExists(id))
        return true;
    return !Program().ListsDir.isEmpty() && QFileInfo::exists(PlayListFileName(id));
}

void WriteListIni(const std::function<void()>& write) {
    try {
        write();
        Program().ListIniFailureShown = false;
    } catch (const EIniFileException& error) {
        if (!Program().ListIniFailureShown) {
            Program().ListIniFailureShown = true;
            ShowException(error);
        }
    }
}

} // namespace

QString DataFolderSuffix(const QString& exePath) {
    return exePath.contains(QLatin1String("Projects"), Qt::CaseSensitive)
               ? QStringLiteral("Korvest/GlimmoraDev/")
               : QStringLiteral("Korvest/Glimmora/");
}

QString UserDataFolderFor(const QString& exePath) {
    return pathparts::WithoutTrailingSlash(GetUserDataFolder()) + QLatin1Char('/') +
           DataFolderSuffix(exePath);
}

QString CommonDataFolderFor(const QString& exePath) {
    return pathparts::WithoutTrailingSlash(GetCommonDataFolder()) + QLatin1Char('/') +
           DataFolderSuffix(exePath);
}

QString InstanceLockFile(const QString& exePath) {
    return UserDataFolderFor(exePath) + QStringLiteral("GlimmoraMutex");
}

void RemoveStaleWrites(const QString& exePath) {
    const QString user = UserDataFolderFor(exePath);
    RemoveStaleTemporaryFiles(user, [](const QString& name) {
        return name == QLatin1String("conf.ini") || name == QLatin1String("list.ini");
    });
    RemoveStaleTemporaryFiles(user + QStringLiteral("Lists"), IsPlayListFileName);
    RemoveStaleTemporaryFiles(CommonDataFolderFor(exePath),
                              [](const QString& name) { return name == QLatin1String("common.ini"); });
}

void WriteWindowSetting(const QString& id, const QString& key, int value) {
    WriteListIni([&] { Program().ListIni->WriteInteger(id, key, value); });
}

void WriteWindowSetting(const QString& id, const QString& key, bool value) {
    WriteListIni([&] { Program().ListIni->WriteBool(id, key, value); });
}

void WriteWindowSetting(const QString& id, const QString& key, const QString& value) {
    WriteListIni([&] { Program().ListIni->WriteString(id, key, value); });
}

namespace {

QString PlayListBaseName(const QString& id) {
    // IDs the program draws, and other names of plain letters, digits, '-' and '_', name their file
    // as they stand. Any other section name (a hand-edited "../x", a slash) is percent-encoded, so
    // it can neither leave ListsDir nor meet another name's file.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
    if (plain.match(id).hasMatch())
        return id;
    if (id.isEmpty())
        return QStringLiteral("%"); // no encoded name is a lone '%'
    const QByteArray encoded = id.toUtf8().toPercentEncoding(QByteArray(), "~.");
    if (encoded.size() <= 200)
        return QString::fromLatin1(encoded);
    // Too long for a file name: a prefix and a digest, behind a "%%" that no shorter form holds.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(encoded.left(150) + "%%" + digest);
}

} // namespace

bool IsPlayListFileName(const QString& fileName) {
    // The plain IDs and the percent-encoded names of the others, digest included.
    static const QRegularExpression made(QStringLiteral("^[A-Za-z0-9._~%-]{1,200}\\.lst$"));
    return made.match(fileName).hasMatch();
}

QString PlayListFileName(const QString& id) {
    return PlayListFileName(Program().ListsDir, id);
}

QString PlayListFileName(const QString& listsFolder, const QString& id) {
    return listsFolder + QLatin1Char('/') + PlayListBaseName(id) + QStringLiteral(".lst");
}

QString NewWindowID() {
    // Random draws first, as the IDs have always been drawn; with most numbers taken, the first free one.
    for (int tries = 0; tries < 1000; ++tries) {
        const QString id = QString::number(QRandomGenerator::global()->bounded(100000));
        if (!IdInUse(id))
            return id;
    }
    for (int n = 0; n < 100000; ++n) {
        const QString id = QString::number(n);
        if (!IdInUse(id))
            return id;
    }
    throw Exception(QStringLiteral("No free window ID is left"));
}
