#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The files of the download cache, oldest first (equal times by path, case ignored, then case
// regarded): one line per path, each with its DOS date-time and the size it was counted with.
//
// Built for a count of a million files. A file takes one fixed record and its name as the file
// system spells it in a shared buffer; its folder is kept once. A count appends its files without
// looking them up: the path hash and the order take them in all at once the next time either is
// needed, so a whole count is hashed once into a table sized for it and sorted once. Removed
// lines are marked and swept once they outnumber half the live ones. Not thread-safe: the cache
// serialises every call.
class TCacheIndex {
public:
    TCacheIndex();
    ~TCacheIndex();
    TCacheIndex(const TCacheIndex&) = delete;
    TCacheIndex& operator=(const TCacheIndex&) = delete;

    // Adds the path's line, replacing the line it had.
    void Add(quint32 time, const QString& path, qint64 size);
    // Removes the path's line; false when it had none.
    bool Remove(const QString& path);
    void Clear();

    // The number of a folder, given as the file system spells it with its trailing separator.
    quint32 Folder(std::string_view folder);
    // Adds the line of a file the count found in that folder, as Add does, but takes it into the
    // path hash and the order only when they are next needed. Its last write is given in seconds
    // since the epoch and becomes a DOS date-time with the others of the count, when they are
    // sorted.
    void AddCounted(quint32 folder, std::string_view name, qint64 seconds, qint64 size);

    qsizetype Count();
    qint64 TotalSize();

    // The oldest line's path, as text and as the file system spells it; the index must not be
    // empty.
    QString OldestPath();
    std::string OldestFileName();
    void RemoveOldest();
    // Takes every line added since into the path hash and the order.
    void Sort();
    // "%.8X path" for every line, oldest first.
    QStringList Lines();

private:
    // 20 bytes: the size in two halves keeps it free of 8-byte alignment.
    struct Record {
        quint32 SizeLow;
        quint32 SizeHigh;
        quint32 Time; // the DOS date-time; seconds since the epoch while Seconds is set
        quint32 Name; // chunk << 16 | offset of the zero-ended name
        quint32 Folder : 30;
        quint32 Seconds : 1;
        quint32 Dead : 1;
        qint64 Size() const { return qint64(quint64(SizeHigh) << 32 | SizeLow); }
    };
    static Record MakeRecord(qint64 size, quint32 time, quint32 name, quint32 folder) {
        return Record{quint32(quint64(size)), quint32(quint64(size) >> 32), time, name, folder, 0, 0};
    }

    Record& At(quint32 record) { return FRecords[record >> RecordBits][record & RecordMask]; }
    const Record& At(quint32 record) const { return FRecords[record >> RecordBits][record & RecordMask]; }
    const char* NameAt(quint32 name) const { return FNames[name >> 16].get() + (name & 0xFFFF); }
    std::string FileNameOf(const Record& r) const;
    QString PathOf(const Record& r) const;
    bool PathLess(quint32 a, quint32 b) const;
    quint32 HashOf(const Record& r) const;

    // The folder of a path given as text; -1 when it has none and create is false.
    qint64 FolderOf(const QString& path, qsizetype slash, bool create);
    // Room for a name of this many bytes in the last name chunk; returns where it goes.
    char* NameRoom(size_t worst);
    quint32 NameHere() const { return quint32(FNames.size() - 1) << 16 | FNameUsed; }
    void AppendRecord(qint64 size, quint32 time, quint32 name, quint32 folder);
    // The bucket that holds the record of that folder and name; -1 when none does.
    qint64 Find(quint32 hash, quint32 folder, const char* name, size_t length) const;
    void InsertBucket(quint32 hash, quint32 record);
    void DropBucket(quint32 record);
    void Rehash(size_t buckets);
    void Kill(quint32 record);
    // Takes the records added since into the path hash, each replacing the line its path had.
    void Settle();
    // Appends the keys of the records added since to the order and sorts them in.
    void Order();
    // Turns the times of the records added since from seconds into DOS date-times.
    void StampCounted();
    void SortNew(size_t from, size_t sorted);
    bool KeyLess(quint64 a, quint64 b) const;
    void SweepIfWasteful();

    static constexpr int RecordBits = 12;
    static constexpr quint32 RecordMask = (1u << RecordBits) - 1;
    static constexpr int NameChunk = 1 << 16;

    std::vector<std::unique_ptr<Record[]>> FRecords;
    quint32 FRecordCount = 0;
    quint32 FHashed = 0; // records below it are in the path hash
    quint32 FKeyed = 0;  // records below it have their key in the order
    std::vector<std::unique_ptr<char[]>> FNames;
    quint32 FNameUsed = 0;             // bytes taken in the last chunk
    std::vector<std::string> FFolders; // each with its trailing separator, or empty
    std::unordered_map<std::string, quint32> FFolderNumbers;
    quint32 FLastFolder = 0;
    // Time << 32 | record: [FHead, end) oldest first.
    std::vector<quint64> FOrder;
    size_t FHead = 0;
    std::vector<quint64> FBuckets; // hash << 32 | record; Empty or Gone otherwise
    size_t FBucketsUsed = 0;       // live and gone
    qsizetype FLive = 0;           // lines, a path counted twice included until it is settled
    qsizetype FDead = 0;
    qint64 FTotal = 0;
};
