/*
 * Indexes file lines, each a record of size, time stamp, folder number and name, to tell which is
 * oldest and how much all hold. Records and name bytes live in append-only chunks, and folders are
 * numbered once each. An open-addressed table of hash << 32 | record words finds a record by
 * folder and name, and FOrder holds time << 32 | record keys, sorted oldest first from FHead. Add
 * and Remove keep everything current at once, while AddCounted only appends and leaves the rest to
 * Settle (hashing, where a later duplicate replaces the earlier) and Order (stamping and keying),
 * which the queries run first. Removed or replaced records stay as dead entries until
 * SweepIfWasteful rebuilds from the live ones.
 */
#include "CacheIndex.h"

#include "CompareText.h"
#include "EnumFiles.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A bucket holds hash << 32 | record, so that a probe reads no record whose hash differs.
constexpr quint64 EmptyBucket = 0xFFFFFFFF;
// Both markers have a zero hash and record parts 0xFFFFFFFF and 0xFFFFFFFE; AppendRecord stops
// record numbers at 0xFFFFFFF0, so no live bucket can equal either. GoneBucket marks a removed
// entry, and probes walk past it.
constexpr quint64 GoneBucket = 0xFFFFFFFE;

quint64 Bucket(quint32 hash, quint32 record) {
    return quint64(hash) << 32 | record;
}

// Mixes the name's standard hash with the folder number and folds the result to 32 bits, so one
// name in two folders usually lands in different buckets.
quint32 HashName(quint32 folder, const char* name, size_t length) {
    const size_t h = std::hash<std::string_view>{}(std::string_view(name, length));
    return quint32(h ^ (h >> 32) ^ (quint64(folder) * 0x9E3779B97F4A7C15ull >> 40));
}

// UTF-8 as QString::toUtf8 writes it; a lone surrogate becomes U+FFFD. Returns the bytes written.
size_t EncodeUtf8(QStringView text, char* out) {
    // out needs room for three bytes per UTF-16 unit; a surrogate pair takes two units and writes
    // four bytes, so it stays within that.
    char* p = out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        // The lead byte carries the high bits and the shared step below adds the last continuation
        // byte, so U+00E9 becomes C3 A9.
        if (c < 0x800) {
            *p++ = char(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | c >> 12);
            *p++ = char(0x80 | (c >> 6 & 0x3F));
        } else {
            *p++ = char(0xF0 | c >> 18);
            *p++ = char(0x80 | (c >> 12 & 0x3F));
            *p++ = char(0x80 | (c >> 6 & 0x3F));
        }
        if (c >= 0x80)
            *p++ = char(0x80 | (c & 0x3F));
    }
    return size_t(p - out);
}

std::string EncodeUtf8(QStringView text) {
    // Sized for the worst case of three bytes a unit, then cut to what was written.
    std::string bytes(size_t(text.size()) * 3, '\0');
    bytes.resize(EncodeUtf8(text, bytes.data()));
    return bytes;
}

size_t BucketsFor(qsizetype lines) {
    // Finds the smallest power of two, at least 16, that holds lines plus one at no more than
    // three quarters full. For 100 lines, 101 * 4 = 404 exceeds 128 * 3 = 384 but not 256 * 3, so
    // 256 is returned. A power of two lets probes wrap with a mask.
    size_t n = 16;
    while (n * 3 < size_t(lines + 1) * 4)
        n *= 2;
    return n;
}

} // namespace

TCacheIndex::TCacheIndex() = default;
TCacheIndex::~TCacheIndex() = default;

void TCacheIndex::Clear() {
    // Assigning fresh containers releases the chunks' memory instead of keeping capacity.
    FRecords = decltype(FRecords)();
    FRecordCount = FHashed = FKeyed = 0;
    FNames = decltype(FNames)();
    FNameUsed = 0;
    FFolders = {};
    FFolderNumbers = {};
    FLastFolder = 0;
    FOrder = {};
    FHead = 0;
    FBuckets = {};
    FBucketsUsed = 0;
    FLive = FDead = 0;
    FTotal = 0;
}

std::string TCacheIndex::FileNameOf(const Record& r) const {
    // Folder texts end with their slash, so joining gives the path; a path without a slash has an
    // empty folder.
    return FFolders[r.Folder] + NameAt(r.Name);
}

QString TCacheIndex::PathOf(const Record& r) const {
    return QFile::decodeName(FileNameOf(r).c_str());
}

// Plain ASCII paths, the usual case, are compared as their bytes; others as text.
bool TCacheIndex::PathLess(quint32 a, quint32 b) const {
    const Record& ra = At(a);
    const Record& rb = At(b);
    // Lines of one folder differ in their names only.
    const bool sameFolder = ra.Folder == rb.Folder;
    const std::string_view fa = sameFolder ? std::string_view() : std::string_view(FFolders[ra.Folder]);
    const std::string_view fb = sameFolder ? std::string_view() : std::string_view(FFolders[rb.Folder]);
    const std::string_view na = NameAt(ra.Name), nb = NameAt(rb.Name);
    const size_t la = fa.size() + na.size(), lb = fb.size() + nb.size();
    const auto byteA = [&](size_t i) {
        return (unsigned char)(i < fa.size() ? fa[i] : na[i - fa.size()]);
    };
    const auto byteB = [&](size_t i) {
        return (unsigned char)(i < fb.size() ? fb[i] : nb[i - fb.size()]);
    };
    const auto fold = [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    // exact remembers the first byte that differs only in case, which decides between paths that
    // are equal when folded, so 'A.txt' sorts before 'a.txt'.
    int exact = 0;
    bool ascii = true;
    for (size_t i = 0, n = std::min(la, lb); i < n; ++i) {
        const unsigned char x = byteA(i), y = byteB(i);
        // A byte at or above 0x80 belongs to a multi-byte character and ASCII folding no longer
        // applies, so both paths are decoded and compared as text.
        if ((x | y) & 0x80) {
            ascii = false;
            break;
        }
        if (fold(x) != fold(y))
            return fold(x) < fold(y);
        if (!exact && x != y)
            exact = x < y ? -1 : 1;
    }
    if (ascii)
        return la != lb ? la < lb : exact < 0;
    const QString pa = PathOf(ra);
    const QString pb = PathOf(rb);
    if (const int c = CompareIgnoringCase(pa, pb); c != 0)
        return c < 0;
    return pa < pb;
}

quint32 TCacheIndex::Folder(std::string_view folder) {
    // Checking the last folder first spares consecutive lines of one folder the map lookup.
    if (FLastFolder < FFolders.size() && FFolders[FLastFolder] == folder)
        return FLastFolder;
    std::string key(folder);
    const auto known = FFolderNumbers.find(key);
    if (known != FFolderNumbers.end())
        return FLastFolder = known->second;
    // Folder numbers stay below 0x3FFFFFFF; one more folder is refused as if memory ran out.
    if (FFolders.size() >= 0x3FFFFFFF)
        throw std::bad_alloc();
    FLastFolder = quint32(FFolders.size());
    FFolders.push_back(key);
    FFolderNumbers.emplace(std::move(key), FLastFolder);
    return FLastFolder;
}

qint64 TCacheIndex::FolderOf(const QString& path, qsizetype slash, bool create) {
    const std::string folder = EncodeUtf8(QStringView(path).left(slash + 1));
    // With create false, an unknown folder gives -1 and nothing is added, so Remove of an unknown
    // path leaves the folders unchanged.
    if (!create && !(FLastFolder < FFolders.size() && FFolders[FLastFolder] == folder) &&
        !FFolderNumbers.contains(folder))
        return -1;
    return Folder(folder);
}

char* TCacheIndex::NameRoom(size_t worst) {
    // Gives room without claiming it: the caller advances FNameUsed only once it keeps the bytes,
    // which lets Add drop a staged copy. A name longer than a chunk gets a chunk of its own size.
    if (FNames.empty() || worst > size_t(std::max(0, NameChunk - int(FNameUsed)))) {
        if (FNames.size() >= 0x10000)
            throw std::bad_alloc(); // four gigabytes of names
        FNames.push_back(std::make_unique_for_overwrite<char[]>(std::max<size_t>(NameChunk, worst)));
        FNameUsed = 0;
    }
    return FNames.back().get() + FNameUsed;
}

void TCacheIndex::AppendRecord(qint64 size, quint32 time, quint32 name, quint32 folder) {
    if (FRecordCount == 0xFFFFFFF0)
        throw std::bad_alloc();
    const quint32 record = FRecordCount;
    if ((record >> RecordBits) >= FRecords.size())
        FRecords.push_back(std::make_unique_for_overwrite<Record[]>(RecordMask + 1));
    At(record) = MakeRecord(size, time, name, folder);
    ++FRecordCount;
    ++FLive;
    FTotal += size;
}

void TCacheIndex::AddCounted(quint32 folder, std::string_view name, qint64 seconds, qint64 size) {
    char* at = NameRoom(name.size() + 1);
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = 0;
    const quint32 where = NameHere();
    // Between the kernel's work for one file and the next, a table of hours would have left the
    // processor's caches: the times are turned into stamps together, once the count is sorted.
    const bool inSeconds = seconds >= 0 && seconds <= 0xFFFFFFFF;
    // Seconds that fit in 32 bits are kept raw and flagged for StampCounted; others are turned
    // into a stamp at once.
    AppendRecord(size, inSeconds ? quint32(seconds) : quint32(DosDateTimeOfSeconds(seconds)), where, folder);
    At(FRecordCount - 1).Seconds = inSeconds;
    FNameUsed += quint32(name.size() + 1);
}

void TCacheIndex::StampCounted() {
    std::unique_ptr<TDosClock> clock;
    // Only records not yet keyed can still hold raw seconds, and the clock is made only if one
    // does.
    for (quint32 record = FKeyed; record < FRecordCount; ++record) {
        Record& r = At(record);
        if (!r.Seconds)
            continue;
        if (!clock)
            clock = std::make_unique<TDosClock>();
        r.Time = quint32(clock->Stamp(r.Time));
        r.Seconds = 0;
    }
}

qint64 TCacheIndex::Find(quint32 hash, quint32 folder, const char* name, size_t length) const {
    if (FBuckets.empty())
        return -1;
    const size_t mask = FBuckets.size() - 1;
    // Probing ends at an empty bucket; the load checks before inserts count gone markers as used,
    // so empty buckets remain. The result is the bucket's index, not the record.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 b = FBuckets[i];
        if (b == EmptyBucket)
            return -1;
        if (b == GoneBucket || quint32(b >> 32) != hash)
            continue;
        const Record& r = At(quint32(b));
        // Comparing length + 1 bytes includes the terminator, so 'ab' does not match 'abc'.
        if (r.Folder == folder && std::memcmp(NameAt(r.Name), name, length + 1) == 0)
            return qint64(i);
    }
}

void TCacheIndex::InsertBucket(quint32 hash, quint32 record) {
    const size_t mask = FBuckets.size() - 1;
    size_t i = hash & mask;
    // Takes the first empty or gone bucket; a reused gone bucket was counted already, so only an
    // empty one raises FBucketsUsed.
    while (FBuckets[i] != EmptyBucket && FBuckets[i] != GoneBucket)
        i = (i + 1) & mask;
    if (FBuckets[i] == EmptyBucket)
        ++FBucketsUsed;
    FBuckets[i] = Bucket(hash, record);
}

quint32 TCacheIndex::HashOf(const Record& r) const {
    const char* name = NameAt(r.Name);
    return HashName(r.Folder, name, std::strlen(name));
}

void TCacheIndex::DropBucket(quint32 record) {
    const size_t mask = FBuckets.size() - 1;
    const quint32 hash = HashOf(At(record));
    // Matches the whole word, hash and record, so another record's entry with the same hash is
    // left alone.
    for (size_t i = hash & mask; FBuckets[i] != EmptyBucket; i = (i + 1) & mask) {
        if (FBuckets[i] == Bucket(hash, record)) {
            FBuckets[i] = GoneBucket;
            return;
        }
    }
}

void TCacheIndex::Rehash(size_t buckets) {
    // Rebuilds from the hashed live records only, dropping every gone marker; records at or above
    // FHashed are left for Settle.
    FBuckets.assign(buckets, EmptyBucket);
    FBucketsUsed = 0;
    const size_t mask = buckets - 1;
    for (quint32 record = 0; record < FHashed; ++record) {
        const Record& r = At(record);
        if (r.Dead)
            continue;
        const quint32 hash = HashOf(r);
        size_t i = hash & mask;
        while (FBuckets[i] != EmptyBucket)
            i = (i + 1) & mask;
        FBuckets[i] = Bucket(hash, record);
        ++FBucketsUsed;
    }
}

void TCacheIndex::Kill(quint32 record) {
    Record& r = At(record);
    // An unhashed record has no bucket yet. The record itself stays in the chunks and in FOrder,
    // skipped by its Dead flag until a sweep.
    if (record < FHashed)
        DropBucket(record);
    r.Dead = 1;
    --FLive;
    ++FDead;
    FTotal -= r.Size();
}

void TCacheIndex::Settle() {
    // Hashes the records AddCounted appended. A record whose folder and name are already in the
    // table kills the earlier one, so the latest line for a path wins.
    if (FHashed == FRecordCount)
        return;
    // Sized once for every line: the table of a whole count is built without growing.
    if ((FBucketsUsed + (FRecordCount - FHashed)) * 4 > FBuckets.size() * 3)
        Rehash(BucketsFor(FLive));
    bool replaced = false;
    // The table is far larger than the caches: the buckets of a block of records are asked for
    // before they are probed, so that their reads overlap.
    constexpr quint32 Block = 16;
    quint32 hashes[Block];
    while (FHashed < FRecordCount) {
        const quint32 first = FHashed;
        const quint32 n = std::min(Block, FRecordCount - first);
        const size_t mask = FBuckets.size() - 1;
        for (quint32 k = 0; k < n; ++k) {
            const Record& r = At(first + k);
            hashes[k] = HashOf(r);
            __builtin_prefetch(&FBuckets[hashes[k] & mask]);
        }
        for (quint32 k = 0; k < n; ++k, ++FHashed) {
            const quint32 record = first + k;
            const Record& r = At(record);
            if (r.Dead)
                continue;
            const char* name = NameAt(r.Name);
            const qint64 known = Find(hashes[k], r.Folder, name, std::strlen(name));
            if (known >= 0) {
                Kill(quint32(FBuckets[size_t(known)]));
                replaced = true;
            }
            // Growing mid-block sizes the table for half again the live count, and the block
            // restarts at this record with the new mask.
            if ((FBucketsUsed + 1) * 4 > FBuckets.size() * 3) {
                Rehash(BucketsFor(std::max<qsizetype>(FLive, 8) * 3 / 2));
                FHashed = record; // the hashes of the block still hold; the buckets do not
                break;
            }
            InsertBucket(hashes[k], record);
        }
    }
    if (replaced)
        SweepIfWasteful();
}

void TCacheIndex::Add(quint32 time, const QString& path, qint64 size) {
    // Settling first lets Find see every record and leaves FHashed equal to FRecordCount, which
    // the direct insert below relies on.
    Settle();
    const qsizetype slash = path.lastIndexOf(u'/');
    const quint32 folder = quint32(FolderOf(path, slash, true));
    const QStringView name = QStringView(path).mid(slash + 1);
    char* at = NameRoom(size_t(name.size()) * 3 + 1);
    const size_t length = EncodeUtf8(name, at);
    at[length] = 0;
    const quint32 hash = HashName(folder, at, length);
    const qint64 known = Find(hash, folder, at, length);
    quint32 nameAt = NameHere();
    if (known >= 0) {
        const auto old = quint32(FBuckets[size_t(known)]);
        nameAt = At(old).Name; // the same name: the staged copy is not kept
        Kill(old);
    } else {
        FNameUsed += quint32(length + 1);
    }
    if ((FBucketsUsed + 1) * 4 > FBuckets.size() * 3) // before the new record exists
        Rehash(BucketsFor(std::max<qsizetype>(FLive + 1, 8) * 3 / 2));
    AppendRecord(size, time, nameAt, folder);
    FHashed = FRecordCount;
    InsertBucket(hash, FRecordCount - 1);
    if (known >= 0)
        SweepIfWasteful();
}

bool TCacheIndex::Remove(const QString& path) {
    Settle();
    const qsizetype slash = path.lastIndexOf(u'/');
    const qint64 folder = FolderOf(path, slash, false);
    if (folder < 0)
        return false;
    const std::string name = EncodeUtf8(QStringView(path).mid(slash + 1));
    const qint64 known = Find(HashName(quint32(folder), name.c_str(), name.size()), quint32(folder),
                              name.c_str(), name.size());
    if (known < 0)
        return false;
    Kill(quint32(FBuckets[size_t(known)]));
    SweepIfWasteful();
    return true;
}

qsizetype TCacheIndex::Count() {
    // Unsettled counted records may repeat a path; settling kills the earlier copies before they
    // are counted.
    Settle();
    return FLive;
}

qint64 TCacheIndex::TotalSize() {
    Settle();
    return FTotal;
}

void TCacheIndex::Sort() {
    Settle();
    Order();
}

void TCacheIndex::Order() {
    if (FKeyed == FRecordCount)
        return;
    StampCounted();
    const size_t from = FOrder.size();
    // A short run of new keys is sorted whole and merged; a long one is dealt into the time ranges
    // below.
    if (FRecordCount - FKeyed < 4096) {
        for (; FKeyed < FRecordCount; ++FKeyed) {
            const Record& r = At(FKeyed);
            if (!r.Dead)
                FOrder.push_back(quint64(r.Time) << 32 | FKeyed);
        }
        SortNew(from, from);
        return;
    }
    // A whole count: its keys are dealt straight into ranges of time, each then sorted on its own.
    quint32 least = 0xFFFFFFFF, most = 0;
    for (quint32 record = FKeyed; record < FRecordCount; ++record) {
        const Record& r = At(record);
        if (!r.Dead) {
            least = std::min(least, r.Time);
            most = std::max(most, r.Time);
        }
    }
    int shift = 0;
    // Widens the ranges until at most 0x10000 cover the span. With least 0 and most 0x30000, shift
    // becomes 2, so each range covers 4 stamp values and the last index is 0xC000.
    while (((most - least) >> shift) >= 0x10000)
        ++shift;
    std::vector<quint32> starts(((most - least) >> shift) + 2, 0);
    size_t fresh = 0;
    for (quint32 record = FKeyed; record < FRecordCount; ++record) {
        const Record& r = At(record);
        if (!r.Dead) {
            // Counting into the slot after each range makes the running sums below give each
            // range's start.
            ++starts[((r.Time - least) >> shift) + 1];
            ++fresh;
        }
    }
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    FOrder.resize(from + fresh);
    quint64* const out = FOrder.data() + from;
    for (; FKeyed < FRecordCount; ++FKeyed) {
        const Record& r = At(FKeyed);
        if (!r.Dead)
            out[starts[(r.Time - least) >> shift]++] = quint64(r.Time) << 32 | FKeyed;
    }
    // Each range now ends where the next began.
    size_t begin = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const size_t end = starts[i];
        if (end - begin > 1)
            std::sort(out + begin, out + end, [this](quint64 a, quint64 b) { return KeyLess(a, b); });
        begin = end;
    }
    SortNew(from, FOrder.size());
}

bool TCacheIndex::KeyLess(quint64 a, quint64 b) const {
    // Differing times decide by the whole key, which is the same as comparing times; equal times
    // fall to the paths.
    if ((a >> 32) != (b >> 32))
        return a < b;
    return PathLess(quint32(a), quint32(b));
}

// [from, sorted) is in order already; the rest is sorted, and all is merged after the head.
void TCacheIndex::SortNew(size_t from, size_t sorted) {
    const auto less = [this](quint64 a, quint64 b) {
        return KeyLess(a, b);
    };
    const auto begin = FOrder.begin() + qsizetype(from);
    // Entries before FHead are consumed and left out of the merge; FHead is at most from.
    std::sort(FOrder.begin() + qsizetype(sorted), FOrder.end(), less);
    const auto first = FOrder.begin() + qsizetype(FHead);
    if (first != begin)
        std::inplace_merge(first, begin, FOrder.end(), less);
}

QString TCacheIndex::OldestPath() {
    Sort();
    // The head skips records killed after they were keyed.
    while (At(quint32(FOrder[FHead])).Dead)
        ++FHead;
    return PathOf(At(quint32(FOrder[FHead])));
}

std::string TCacheIndex::OldestFileName() {
    Sort();
    while (At(quint32(FOrder[FHead])).Dead)
        ++FHead;
    return FileNameOf(At(quint32(FOrder[FHead])));
}

void TCacheIndex::RemoveOldest() {
    Sort();
    while (At(quint32(FOrder[FHead])).Dead)
        ++FHead;
    Kill(quint32(FOrder[FHead++]));
    // Erasing the front shifts the whole vector, so it waits until more than 4096 entries, and
    // more than half, are consumed.
    if (FHead > 4096 && FHead * 2 > FOrder.size()) {
        FOrder.erase(FOrder.begin(), FOrder.begin() + qsizetype(FHead));
        FHead = 0;
    }
    SweepIfWasteful();
}

QStringList TCacheIndex::Lines() {
    Sort();
    QStringList lines;
    lines.reserve(FLive);
    for (size_t i = FHead; i < FOrder.size(); ++i) {
        const Record& r = At(quint32(FOrder[i]));
        if (!r.Dead)
            lines.append(QStringLiteral("%1 ").arg(r.Time, 8, 16, QLatin1Char('0')).toUpper() + PathOf(r));
    }
    return lines;
}

// Rebuilds the records, names, hash and order from the live lines, oldest first.
void TCacheIndex::SweepIfWasteful() {
    // Runs only when more than 4096 records are dead and dead exceed half the live count: with
    // 10000 live, 5001 dead sweep and 5000 do not.
    if (FDead <= 4096 || FDead <= FLive / 2)
        return;
    // Settling and ordering first puts every live record in FOrder with its stamp, so walking from
    // the head reaches them all.
    Settle();
    Order();
    // The old chunks are moved aside and read directly, since At and NameAt now index the new
    // ones.
    const auto records = std::move(FRecords);
    const auto names = std::move(FNames);
    const auto order = std::move(FOrder);
    const size_t head = FHead;
    const qsizetype live = FLive;
    FRecords = decltype(FRecords)();
    FNames = decltype(FNames)();
    FOrder = {};
    FNameUsed = 0;
    FRecordCount = FHashed = FKeyed = 0;
    FHead = 0;
    FDead = 0;
    FLive = 0;
    FTotal = 0;
    FOrder.reserve(size_t(live));
    FBuckets.assign(BucketsFor(live), EmptyBucket);
    FBucketsUsed = 0;
    // Records are renumbered in age order, so the new keys are appended already sorted and the
    // head restarts at zero; folders are kept unchanged.
    for (size_t i = head; i < order.size(); ++i) {
        const quint32 old = quint32(order[i]);
        const Record r = records[old >> RecordBits][old & RecordMask];
        if (r.Dead)
            continue;
        const char* oldName = names[r.Name >> 16].get() + (r.Name & 0xFFFF);
        const size_t length = std::strlen(oldName);
        std::memcpy(NameRoom(length + 1), oldName, length + 1);
        const quint32 name = NameHere();
        FNameUsed += quint32(length + 1);
        AppendRecord(r.Size(), r.Time, name, r.Folder);
        InsertBucket(HashName(r.Folder, oldName, length), FRecordCount - 1);
        FOrder.push_back(quint64(r.Time) << 32 | (FRecordCount - 1));
    }
    // Every rebuilt record is hashed and keyed, leaving nothing for Settle or Order.
    FHashed = FKeyed = FRecordCount;
}
