#include "ImageCache.h"

#include "CompareText.h"
#include "DosDateTime.h"
#include "EnumFiles.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "MessageSeam.h"
#include "Useful.h"
#include "WindowsStandIns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 DefaultMaxSize = 100 * 1048576;

// Only the letters A to Z are lowered, as the host folders of stored caches were named.
QString LowerAsciiLetters(QString text) {
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// The host becomes one folder below the cache folder. A host of "." or "..", or one holding a
// separator or a zero character, would name a folder elsewhere or one the file system refuses:
// such hosts are mapped to a safe name ("_" for each of those characters, "_" before a dot name),
// so that no cache file can lie outside the cache folder. An empty host keeps the file in the
// cache folder itself.
QString SafeHostFolder(QString host) {
    for (QChar& c : host)
        if (c == u'/' || c == u'\\' || c.unicode() == 0)
            c = u'_';
    if (host == u"." || host == u"..")
        host.prepend(u'_');
    return host;
}

// Stored caches are named by this sum: every UTF-16 unit but the last one's, wrapping as a signed
// 32-bit integer, plus the length divided by 65536.
qint32 AddressSum(const QString& url) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < url.size(); ++i)
        sum += url.at(i).unicode();
    sum += quint32(url.size() / 65536);
    return static_cast<qint32>(sum);
}

// A save writes "<name>.part<base 36>" beside the file it replaces; a name too long for that keeps
// its head and ".jpg", so that the temporary name fits wherever the final name fits.
const QString TemporaryTail = QStringLiteral(".jpg.part");
constexpr int MaxNameBytes = 255;

QString TemporaryName(const QString& path, quint32 random) {
    const QString suffix = QStringLiteral(".part") + QString::number(random, 36);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    QString temporary = name + suffix;
    for (qsizetype keep = name.size(); QFile::encodeName(temporary).size() > MaxNameBytes && keep > 0;) {
        --keep;
        if (keep > 0 && name.at(keep - 1).isHighSurrogate() && name.at(keep).isLowSurrogate())
            --keep; // never half a character
        temporary = name.left(keep) + TemporaryTail + suffix.mid(5);
    }
    return path.left(slash + 1) + temporary;
}

// The name of a save's new file; one the walk meets outside a running save was left by a process
// that ended mid-write.
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view tailBytes = ".jpg.part";
    const size_t tail = name.rfind(tailBytes);
    if (tail == name.npos || tail < 1)
        return false;
    const std::string_view digits = name.substr(tail + tailBytes.size());
    return !digits.empty() && digits.size() <= 7 && std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

// The size the file system gives for a file; raises EInOutError as FileSizeByName does.
qint64 SizeOfFile(const char* fileName) {
    struct stat st;
    if (!*fileName || stat(fileName, &st) != 0) {
        const int error = *fileName ? errno : ENOENT;
        if (error == ENOENT || error == ENOTDIR)
            throw EInOutError(QStringLiteral("File not found"));
        if (error == EACCES)
            throw EInOutError(QStringLiteral("File access denied"));
        throw EInOutError(QStringLiteral("I/O error %1").arg(error));
    }
    if (S_ISDIR(st.st_mode))
        throw EInOutError(QStringLiteral("File access denied"));
    return st.st_size;
}

} // namespace

qint64 FileSizeByName(const QString& fileName) {
    return SizeOfFile(QFile::encodeName(fileName).constData());
}

struct TImageCache::WalkState {
    quint64 Tree;
    quint64 SeenChanges;
};

TImageCache::TImageCache(const QString& Dir) : FDirectory(Dir) {}

TImageCache::~TImageCache() {
    std::vector<std::unique_ptr<TEnumFiles>> walks;
    {
        std::lock_guard guard(FWalksLock);
        walks.swap(FWalks);
    }
    for (const auto& walk : walks)
        walk->requestInterruption();
    // A walk may be waiting for a message box on this thread: keep answering while it ends.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool onUiThread = app && QThread::currentThread() == app->thread();
    for (const auto& walk : walks) {
        if (!onUiThread) {
            walk->wait();
            continue;
        }
        while (!walk->wait(QDeadlineTimer(10)))
            QCoreApplication::processEvents();
    }
}

void TImageCache::SetEnabled(bool value) {
    if (value && !FEnabled)
        CountCacheSize();
    FEnabled = value;
}

qint64 TImageCache::MaxSize() const {
    std::lock_guard guard(FLock);
    return FMaxSize;
}

void TImageCache::SetMaxSize(qint64 bytes) {
    std::lock_guard guard(FLock);
    FMaxSize = bytes;
}

bool TImageCache::UnlimitedSize() const {
    std::lock_guard guard(FLock);
    return FUnlimitedSize;
}

void TImageCache::SetUnlimitedSize(bool value) {
    std::lock_guard guard(FLock);
    FUnlimitedSize = value;
}

qint64 TImageCache::CacheSize() const {
    std::lock_guard guard(FLock);
    return FIndex.TotalSize();
}

int TImageCache::FileCount() const {
    std::lock_guard guard(FLock);
    return int(FIndex.Count());
}

QStringList TImageCache::FileList() const {
    std::lock_guard guard(FLock);
    return FIndex.Lines();
}

void TImageCache::LoadFromIni(const TIniFile& ini, const QString& Section) {
    SetMaxSize(ini.ReadInt64(Section, QStringLiteral("MaxSize"), DefaultMaxSize));
    SetEnabled(ini.ReadBool(Section, QStringLiteral("Enabled"), true));
    SetUnlimitedSize(ini.ReadBool(Section, QStringLiteral("UnlimitedSize"), false));
}

void TImageCache::SaveToIni(TIniFile& ini, const QString& Section) const {
    ini.WriteInt64(Section, QStringLiteral("MaxSize"), MaxSize());
    ini.WriteBool(Section, QStringLiteral("Enabled"), Enabled());
    ini.WriteBool(Section, QStringLiteral("UnlimitedSize"), UnlimitedSize());
}

void TImageCache::CountCacheSize() {
    auto state = std::make_shared<WalkState>();
    {
        std::lock_guard guard(FLock);
        FIndex.Clear();
        state->Tree = FTree;
        state->SeenChanges = FChanges;
    }
    auto walk = std::make_unique<TEnumFiles>();
    walk->Directory = FDirectory;
    walk->OnFolderFiles = [this, state](const TFolderFiles& listed, size_t& done) {
        AddCountedFiles(listed, done, *state);
    };
    walk->OnFinal = [this] {
        CountDone();
    };
    walk->OnError = [this] {
        CountError();
    };
    // After the thread body, whichever way it ended.
    QObject::connect(
        walk.get(), &QThread::finished, walk.get(),
        [this] {
            std::lock_guard guard(FRunningLock);
            --FRunningWalks;
            FWalkEnded.notify_all();
        },
        Qt::DirectConnection);
    TEnumFiles* started = walk.get();
    {
        std::lock_guard guard(FWalksLock);
        ReapFinishedWalks();
        FWalks.push_back(std::move(walk));
    }
    {
        std::lock_guard guard(FRunningLock);
        ++FRunningWalks;
    }
    started->start(CountPriority);
}

bool TImageCache::Counting() const {
    std::lock_guard guard(FWalksLock);
    return std::any_of(FWalks.begin(), FWalks.end(), [](const auto& walk) { return !walk->isFinished(); });
}

void TImageCache::WaitForCounts() const {
    std::unique_lock guard(FRunningLock);
    FWalkEnded.wait(guard, [this] { return FRunningWalks == 0; });
}

void TImageCache::ReapFinishedWalks() {
    std::erase_if(FWalks, [](const std::unique_ptr<TEnumFiles>& walk) {
        if (!walk->isFinished())
            return false;
        walk->wait();
        return true;
    });
}

void TImageCache::AddCountedFiles(const TFolderFiles& listed, size_t& Done, WalkState& walk) {
    std::lock_guard guard(FLock);
    if (walk.Tree != FTree) {
        Done = listed.Files.size();
        return; // it lists a folder now in the trash
    }
    // The listing has just asked the file system for the sizes. They still hold unless this cache
    // has written or deleted files since the walk's previous report, which came before this folder
    // was listed: then a file may be gone or rewritten, and it is asked again. A link is sized
    // through its target, which may be gone.
    const bool listingHolds = walk.SeenChanges == FChanges;
    walk.SeenChanges = FChanges;
    const quint32 folder = FIndex.Folder(listed.Folder);
    std::string path;
    for (; Done < listed.Files.size(); ++Done) {
        const TListedFile& file = listed.Files[Done];
        const std::string_view name = listed.NameOf(file);
        qint64 size = file.Size;
        if (IsTemporaryName(name) || !listingHolds || file.Link) {
            path.assign(listed.Folder).append(name);
            if (IsTemporaryName(name)) {
                if (FWriting.contains(QFile::decodeName(path.c_str())))
                    continue;           // a save's new file, counted under its own name once it is whole
                ::unlink(path.c_str()); // cut off by a process that ended: never served, never counted
                continue;
            }
            try {
                size = SizeOfFile(path.c_str());
            } catch (const EInOutError&) {
                // Gone since it was listed (a save trimmed it): nothing to count. An entry that is
                // still there but cannot be sized, a broken link, is reported.
                struct stat st;
                if (lstat(path.c_str(), &st) != 0 && errno == ENOENT)
                    continue;
                throw;
            }
        }
        FIndex.AddCounted(folder, name, file.Seconds, size);
    }
}

void TImageCache::CountDone() {
    {
        std::lock_guard guard(FLock);
        FIndex.Sort(); // the walk's files, all at once
    }
    FReady = true;
}

void TImageCache::CountError() {
    FReady = false;
    SetEnabled(false);
    ShowMessage(QStringLiteral("Error in cache counting. Cache disabled"));
}

void TImageCache::Clear(bool All) {
    std::lock_guard guard(FLock);
    if (All) {
        DeleteToRecycleBin(FDirectory);
        FIndex.Clear();
        ++FChanges;
        ++FTree;
        // Walks still running list the folder in the trash now: they end without adding more.
        std::lock_guard walksGuard(FWalksLock);
        for (const auto& walk : FWalks)
            walk->requestInterruption();
        return;
    }
    Trim();
}

void TImageCache::Trim() {
    if (FUnlimitedSize)
        return;
    // Each file takes away the size it was counted with. Sizing it again here would let a file
    // rewritten since its count, or deleted by another program, leave its difference in the total.
    while (FIndex.Count() > 0 && FIndex.TotalSize() > FMaxSize) {
        ::unlink(FIndex.OldestFileName().c_str());
        ++FChanges;
        FIndex.RemoveOldest();
    }
}

QString TImageCache::GetCacheFileName(const QString& URL) {
    const QString sum = QString::number(AddressSum(URL));
    const QString host =
        SafeHostFolder(ParseBetween(LowerAsciiLetters(URL), QStringLiteral("http://"), QStringLiteral("/")));
    // No host: the cache folder itself, spelt as the walk spells its files.
    const QString folder = host.isEmpty() ? FDirectory : FDirectory + u'/' + host;
    QDir().mkpath(folder);

    QString address = URL;
    address.replace(u'/', u'\\');
    const qsizetype cut = std::max(address.lastIndexOf(u'\\'), address.lastIndexOf(u':'));
    QString name = address.mid(cut + 1);
    name.replace(QChar(0), u'_'); // the file system would cut the name short there
    return folder + u'/' + name + u'_' + sum + QStringLiteral(".jpg");
}

bool TImageCache::LoadToJPEG(QByteArray& Image, const QString& URL) {
    if (!FEnabled)
        return false;
    try {
        const QString path = GetCacheFileName(URL);
        if (!FEnabled || !QFileInfo(path).isFile())
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        Image = std::move(bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void TImageCache::SaveFromStream(const QByteArray& Stream, const QString& URL) {
    if (!FEnabled || !FReady)
        return;
    try {
        const QString path = GetCacheFileName(URL);
        QDir().mkpath(QFileInfo(path).path());

        // A new file renamed over the old one: a reader never sees half a picture, and a process
        // ending mid-write leaves the old file (or none) rather than a cut-off one served for ever.
        // The walk skips the new file while it is written and deletes one left by a process that
        // ended.
        QString temporary;
        {
            std::lock_guard guard(FLock);
            ++FChanges;
            temporary = TemporaryName(path, QRandomGenerator::global()->generate());
            FWriting.insert(temporary);
        }
        bool written = false;
        QFile file(temporary);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            written = file.write(Stream) == Stream.size() && file.flush();
            file.close();
            written = written && ::rename(QFile::encodeName(temporary).constData(),
                                          QFile::encodeName(path).constData()) == 0;
            if (!written)
                QFile::remove(temporary);
        }
        std::lock_guard guard(FLock);
        FWriting.remove(temporary);
        ++FChanges;
        if (!written)
            return; // the old file, if any, is still whole and keeps its line
        const qint64 size = FileSizeByName(path);
        FIndex.Add(quint32(dosdatetime::FileAge(path)), path, size);
        Trim();
    } catch (...) {
        // A save that fails leaves the picture uncached; the download itself has succeeded.
    }
}
