#pragma once

#include "CacheIndex.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class TIniFile;
class TEnumFiles;
struct TFolderFiles;

// The size of a file in bytes, asked of the file system; raises EInOutError when there is no such
// file.
qint64 FileSizeByName(const QString& fileName);

// Downloaded pictures kept as files in one folder: one sub-folder per host, oldest files deleted
// once the total passes the limit. The index of the files is rebuilt from the folder by a
// background walk whenever the cache is switched on; nothing is saved before the first walk ends.
// Every access to the index and the counters is serialised by the cache's lock, so loader threads,
// the walk and the user-interface thread may use one cache together.
class TImageCache {
public:
    explicit TImageCache(const QString& Dir);
    // Stops the walks still running and waits for them.
    virtual ~TImageCache();
    TImageCache(const TImageCache&) = delete;
    TImageCache& operator=(const TImageCache&) = delete;

    const QString& Directory() const { return FDirectory; }

    bool Enabled() const { return FEnabled; }
    // Switching on starts a new count of the folder; switching off keeps index, size and Ready.
    void SetEnabled(bool value);
    // A walk has finished since the cache was made.
    bool Ready() const { return FReady; }
    // A walk of the folder is still running.
    bool Counting() const;
    // Blocks until every walk started so far has ended. Not on the user-interface thread: a walk
    // may wait for a message box there.
    void WaitForCounts() const;

    qint64 MaxSize() const;
    void SetMaxSize(qint64 bytes);
    bool UnlimitedSize() const;
    void SetUnlimitedSize(bool value);
    qint64 CacheSize() const;
    // The number of lines of the index.
    int FileCount() const;
    // The index, oldest first: "%.8X path" with the file's DOS date-time.
    QStringList FileList() const;

    // Section keys "MaxSize", "Enabled", "UnlimitedSize".
    void LoadFromIni(const TIniFile& ini, const QString& Section);
    void SaveToIni(TIniFile& ini, const QString& Section) const;

    // Empties the index and starts a walk of the folder on a thread of idle priority.
    void CountCacheSize();
    // All: moves the whole folder to the trash and empties the index. Otherwise deletes the oldest
    // files until the size is within the limit (unless the size is unlimited).
    void Clear(bool All);

    // Fills Image with the bytes of the cached file of the address; false when the cache is off or
    // holds no readable file for it. Never raises.
    bool LoadToJPEG(QByteArray& Image, const QString& URL);
    // Stores the bytes for the address and trims the cache; does nothing before the first walk has
    // finished or while the cache is off. Never raises.
    void SaveFromStream(const QByteArray& Stream, const QString& URL);

    // The file that holds the picture of the address; creates its host folder.
    QString GetCacheFileName(const QString& URL);

    // The walk's thread priority; the count of a large cache must not slow the windows.
    QThread::Priority CountPriority = QThread::IdlePriority;

private:
    // What one walk knows of the cache: the folder tree it lists, the changes at its previous
    // report, and its clock.
    struct WalkState;
    // AddCountedFile for each file of a folder, under one taking of the lock.
    void AddCountedFiles(const TFolderFiles& listed, size_t& Done, WalkState& walk);
    void CountDone();
    void CountError();

    void Trim(); // under the lock
    void ReapFinishedWalks();

    const QString FDirectory;
    std::atomic<bool> FEnabled{false};
    std::atomic<bool> FReady{false};

    mutable std::mutex FLock;
    qint64 FMaxSize = 0;
    bool FUnlimitedSize = true;
    quint64 FChanges = 0;       // files this cache has written or deleted, counted under the lock
    quint64 FTree = 0;          // the cache folders moved to the trash: a walk of an earlier one is void
    mutable TCacheIndex FIndex; // sorts when its order is first read
    QSet<QString> FWriting;     // the new files of the saves under way

    mutable std::mutex FWalksLock;
    std::vector<std::unique_ptr<TEnumFiles>> FWalks;
    // Walks not yet ended, under a lock of their own: a walk counts itself out as its thread ends,
    // while another thread may hold FWalksLock waiting for that thread.
    mutable std::mutex FRunningLock;
    int FRunningWalks = 0;
    mutable std::condition_variable FWalkEnded;
};
