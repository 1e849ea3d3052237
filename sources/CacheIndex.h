#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The files of the download cache, oldest first (equal times by path, case ignored, then case
// regarded): one line per path, each with its DOS date-time and the size it was counted with.
//
// Built for a count of a million files. A file takes one fixed record, its name in UTF-8 in a
// shared buffer and its folder once. Lines added are kept in arrival order and sorted together
// the next time the order is asked for, so a whole count is sorted once, and a sort compares
// times held side by side rather than chasing records. Removed lines are marked and swept once
// they outnumber half the live ones. Not thread-safe: the cache serialises every call.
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
    // Room for this many lines without growing the path hash.
    void Reserve(qsizetype lines);

    qsizetype Count() const { return FLive; }
    qint64 TotalSize() const { return FTotal; }

    // The oldest line; the index must not be empty.
    QString OldestPath();
    void RemoveOldest();
    // Sorts the lines added since the order was last asked for.
    void Sort();
    // "%.8X path" for every line, oldest first.
    QStringList Lines();

private:
    // 20 bytes: the size in two halves keeps it free of 8-byte alignment.
    struct Record {
        quint32 SizeLow;
        quint32 SizeHigh;
        quint32 Time;
        quint32 Name; // chunk << 16 | offset of the zero-ended UTF-8 name
        quint32 Folder : 31;
        quint32 Dead : 1;
        qint64 Size() const { return qint64(quint64(SizeHigh) << 32 | SizeLow); }
    };
    static Record MakeRecord(qint64 size, quint32 time, quint32 name, quint32 folder) {
        return Record{quint32(quint64(size)), quint32(quint64(size) >> 32), time, name, folder, 0};
    }
    quint32 HashOf(const Record& r) const;

    Record& At(quint32 record) { return FRecords[record >> RecordBits][record & RecordMask]; }
    const char* NameAt(quint32 name) const { return FNames[name >> 16].get() + (name & 0xFFFF); }
    QString PathOf(const Record& r) const;
    bool PathLess(quint32 a, quint32 b) const;

    // The folder's number; -1 when it has none and create is false.
    qint64 FolderOf(const QString& path, qsizetype slash, bool create);
    // Appends the zero-ended UTF-8 name to the name buffer without taking it yet; returns where.
    quint32 StageName(QStringView name, size_t& length);
    // The bucket that holds the record of that folder and name; -1 when none does.
    qint64 Find(quint32 hash, quint32 folder, const char* name, size_t length) const;
    void InsertBucket(quint32 hash, quint32 record);
    void DropBucket(quint32 record);
    void Rehash(size_t buckets);
    void Kill(quint32 record);
    void SweepIfWasteful();

    static constexpr int RecordBits = 12;
    static constexpr quint32 RecordMask = (1u << RecordBits) - 1;
    static constexpr int NameChunk = 1 << 16;

    std::vector<std::unique_ptr<Record[]>> FRecords;
    quint32 FRecordCount = 0;
    std::vector<std::unique_ptr<char[]>> FNames;
    quint32 FNameUsed = 0;         // bytes taken in the last chunk
    std::vector<QString> FFolders; // each with its trailing separator, or empty
    QHash<QString, quint32> FFolderNumbers;
    quint32 FLastFolder = 0;
    // Time << 32 | record: [FHead, FSorted) in order, the rest as added.
    std::vector<quint64> FOrder;
    size_t FHead = 0;
    size_t FSorted = 0;
    std::vector<quint64> FBuckets; // hash << 32 | record; Empty or Gone otherwise
    size_t FBucketsUsed = 0;       // live and gone
    qsizetype FLive = 0;
    qsizetype FDead = 0;
    qint64 FTotal = 0;
};
