#include "ProcessValues.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "ImageCache.h"
#include "ImageLoader.h"
#include "IniFile.h"
#include "LoaderOwner.h"
#include "NamedMutex.h"
#include "PathParts.h"
#include "Shell.h"
#include "Unit1.h"
#include "WindowsStandIns.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>

QList<TForm1*> WindowList;
std::unique_ptr<TIniFile> ConfIni;
std::unique_ptr<TIniFile> ListIni;
std::unique_ptr<TIniFile> CommonIni;
QString UserDataDir;
QString CommonDataDir;
QString ListsDir;
QString CacheDir;
int FadeValue = 100;
std::unique_ptr<TLoaderOwner> Loaders;

namespace {

std::unique_ptr<TNamedMutex> GlimmoraMutex;
std::unique_ptr<TImageCache> ImageCache;
bool ListIniFailureShown = false;

void MakeFolder(const QString& path) {
    // A folder that cannot be made is not reported here: the writes that need it fail later.
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
}

bool IdInUse(const QString& id) {
    for (const TForm1* window : WindowList)
        if (window->ID == id)
            return true;
    if (ListIni && ListIni->SectionExists(id))
        return true;
    return !ListsDir.isEmpty() && QFileInfo::exists(PlayListFileName(id));
}

void WriteListIni(const std::function<void()>& write) {
    try {
        write();
        ListIniFailureShown = false;
    } catch (const EIniFileException& error) {
        if (!ListIniFailureShown) {
            ListIniFailureShown = true;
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

namespace {

QString CommonDataFolderFor(const QString& exePath) {
    return pathparts::WithoutTrailingSlash(GetCommonDataFolder()) + QLatin1Char('/') +
           DataFolderSuffix(exePath);
}

} // namespace

QString InstanceLockFile(const QString& exePath) {
    return UserDataFolderFor(exePath) + QStringLiteral("GlimmoraMutex");
}

TInstanceLock TakeInstanceLock(const QString& exePath) {
    const QString file = InstanceLockFile(exePath);
    if (GlimmoraMutex && GlimmoraMutex->Path() != file)
        GlimmoraMutex.reset();
    if (!GlimmoraMutex) {
        MakeFolder(UserDataFolderFor(exePath));
        GlimmoraMutex = std::make_unique<TNamedMutex>(TNamedMutex::AtPath{file});
    }
    switch (GlimmoraMutex->TryAcquire()) {
    case TNamedMutex::TResult::Taken:
        return {TInstanceLock::Taken, {}};
    case TNamedMutex::TResult::HeldByOther:
        return {TInstanceLock::HeldByOther, {}};
    case TNamedMutex::TResult::Failed:
        break;
    }
    return {TInstanceLock::Failed,
            QStringLiteral("Cannot lock \"%1\": %2.\nGlimmora does not start, so that no other instance "
                           "writes the same settings at the same time.")
                .arg(file, GlimmoraMutex->FailureReason())};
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

void ProcessSetUp(const QString& exePath) {
    TakeInstanceLock(exePath); // the entry has taken it already; tests set up without the entry
    shell::SetIdlePriority();

    UserDataDir = UserDataFolderFor(exePath);
    CommonDataDir = CommonDataFolderFor(exePath);
    ListsDir = UserDataDir + QStringLiteral("Lists");
    MakeFolder(ListsDir);
    CacheDir = CommonDataDir + QStringLiteral("Cache");
    MakeFolder(CacheDir);

    ConfIni = std::make_unique<TIniFile>(UserDataDir + QStringLiteral("conf.ini"));
    ListIni = std::make_unique<TIniFile>(UserDataDir + QStringLiteral("list.ini"));
    CommonIni = std::make_unique<TIniFile>(CommonDataDir + QStringLiteral("common.ini"));

    ImageCache = std::make_unique<TImageCache>(CacheDir);
    ImageCache->LoadFromIni(*CommonIni, QStringLiteral("Cache"));
    Loaders = std::make_unique<TLoaderOwner>(ImageCache.get());

    FadeValue = ConfIni->ReadInteger(QStringLiteral("Basic"), QStringLiteral("FadeValue"), 100);
    WindowList.clear();
}

void ProcessTearDown() {
    WindowList.clear();
    // The loaders end before the cache they use goes.
    Loaders.reset();
    ImageCache.reset();
    ConfIni.reset();
    ListIni.reset();
    CommonIni.reset();
    UserDataDir.clear();
    CommonDataDir.clear();
    ListsDir.clear();
    CacheDir.clear();
    FadeValue = 100;
    ListIniFailureShown = false;
    GlimmoraMutex.reset();
}

void WriteWindowSetting(const QString& id, const QString& key, int value) {
    WriteListIni([&] { ListIni->WriteInteger(id, key, value); });
}

void WriteWindowSetting(const QString& id, const QString& key, bool value) {
    WriteListIni([&] { ListIni->WriteBool(id, key, value); });
}

void WriteWindowSetting(const QString& id, const QString& key, const QString& value) {
    WriteListIni([&] { ListIni->WriteString(id, key, value); });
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
    return PlayListFileName(ListsDir, id);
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
