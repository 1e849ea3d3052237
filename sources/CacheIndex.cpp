#include "CacheIndex.h"

#include "CompareText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// A bucket holds hash << 32 | record, so that a probe reads no record whose hash differs.
constexpr quint64 EmptyBucket = 0xFFFFFFFF;
constexpr quint64 GoneBucket = 0xFFFFFFFE;

quint64 Bucket(quint32 hash, quint32 record) {
    return quint64(hash) << 32 | record;
}

quint32 HashName(quint32 folder, const char* name, size_t length) {
    const size_t h = std::hash<std::string_view>{}(std::string_view(name, length));
    return quint32(h ^ (h >> 32) ^ (quint64(folder) * 0x9E3779B97F4A7C15ull >> 40));
}

// UTF-8 as QString::toUtf8 writes it; a lone surrogate becomes U+FFFD. Returns the bytes written.
size_t EncodeUtf8(QStringView text, char* out) {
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

size_t BucketsFor(qsizetype lines) {
    size_t n = 16;
    while (n * 3 < size_t(lines + 1) * 4)
        n *= 2;
    return n;
}

} // namespace

TCacheIndex::TCacheIndex() = default;
TCacheIndex::~TCacheIndex() = default;

void TCacheIndex::Clear() {
    FRecords = decltype(FRecords)();
    FRecordCount = 0;
    FNames = decltype(FNames)();
    FNameUsed = 0;
    FFolders = {};
    FFolderNumbers.clear();
    FLastFolder = 0;
    FOrder = {};
    FHead = FSorted = 0;
    FBuckets = {};
    FBucketsUsed = 0;
    FLive = FDead = 0;
    FTotal = 0;
}

void TCacheIndex::Reserve(qsizetype lines) {
    if (BucketsFor(lines) > FBuckets.size())
        Rehash(BucketsFor(lines));
    FOrder.reserve(size_t(lines));
}

QString TCacheIndex::PathOf(const Record& r) const {
    return FFolders[r.Folder] + QString::fromUtf8(NameAt(r.Name));
}

bool TCacheIndex::PathLess(quint32 a, quint32 b) const {
    auto& self = const_cast<TCacheIndex&>(*this);
    const QString pa = PathOf(self.At(a));
    const QString pb = PathOf(self.At(b));
    if (const int c = CompareIgnoringCase(pa, pb); c != 0)
        return c < 0;
    return pa < pb;
}

qint64 TCacheIndex::FolderOf(const QString& path, qsizetype slash, bool create) {
    const QStringView prefix = QStringView(path).left(slash + 1);
    if (FLastFolder < FFolders.size() && FFolders[FLastFolder] == prefix)
        return FLastFolder;
    const QString key = prefix.toString();
    const auto known = FFolderNumbers.constFind(key);
    if (known != FFolderNumbers.cend()) {
        FLastFolder = known.value();
        return FLastFolder;
    }
    if (!create)
        return -1;
    FLastFolder = quint32(FFolders.size());
    FFolders.push_back(key);
    FFolderNumbers.insert(key, FLastFolder);
    return FLastFolder;
}

quint32 TCacheIndex::StageName(QStringView name, size_t& length) {
    const size_t worst = size_t(name.size()) * 3 + 1;
    if (FNames.empty() || worst > size_t(std::max(0, NameChunk - int(FNameUsed)))) {
        if (FNames.size() >= 0x10000)
            throw std::bad_alloc(); // four gigabytes of names
        FNames.push_back(std::make_unique_for_overwrite<char[]>(std::max<size_t>(NameChunk, worst)));
        FNameUsed = 0;
    }
    char* at = FNames.back().get() + FNameUsed;
    length = EncodeUtf8(name, at);
    at[length] = 0;
    return quint32(FNames.size() - 1) << 16 | FNameUsed;
}

qint64 TCacheIndex::Find(quint32 hash, quint32 folder, const char* name, size_t length) const {
    if (FBuckets.empty())
        return -1;
    const size_t mask = FBuckets.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 b = FBuckets[i];
        if (b == EmptyBucket)
            return -1;
        if (b == GoneBucket || quint32(b >> 32) != hash)
            continue;
        const Record& r = const_cast<TCacheIndex&>(*this).At(quint32(b));
        if (r.Folder == folder && std::memcmp(NameAt(r.Name), name, length + 1) == 0)
            return qint64(i);
    }
}

void TCacheIndex::InsertBucket(quint32 hash, quint32 record) {
    const size_t mask = FBuckets.size() - 1;
    size_t i = hash & mask;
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
    for (size_t i = hash & mask; FBuckets[i] != EmptyBucket; i = (i + 1) & mask) {
        if (FBuckets[i] == Bucket(hash, record)) {
            FBuckets[i] = GoneBucket;
            return;
        }
    }
}

void TCacheIndex::Rehash(size_t buckets) {
    FBuckets.assign(buckets, EmptyBucket);
    FBucketsUsed = 0;
    const size_t mask = buckets - 1;
    for (quint32 record = 0; record < FRecordCount; ++record) {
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
    DropBucket(record);
    r.Dead = 1;
    --FLive;
    ++FDead;
    FTotal -= r.Size();
}

void TCacheIndex::Add(quint32 time, const QString& path, qint64 size) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const quint32 folder = quint32(FolderOf(path, slash, true));
    size_t length = 0;
    quint32 name = StageName(QStringView(path).mid(slash + 1), length);
    const quint32 hash = HashName(folder, NameAt(name), length);
    const qint64 known = Find(hash, folder, NameAt(name), length);
    if (known >= 0) {
        const auto old = quint32(FBuckets[size_t(known)]);
        name = At(old).Name; // the same name: the staged copy is not kept
        Kill(old);
    } else {
        FNameUsed += quint32(length + 1);
    }
    if (FRecordCount == 0xFFFFFFF0)
        throw std::bad_alloc();
    if ((FBucketsUsed + 1) * 4 > FBuckets.size() * 3) // before the new record exists
        Rehash(BucketsFor(std::max<qsizetype>(FLive + 1, 8) * 3 / 2));
    const quint32 record = FRecordCount++;
    if ((record >> RecordBits) >= FRecords.size())
        FRecords.push_back(std::make_unique_for_overwrite<Record[]>(RecordMask + 1));
    At(record) = MakeRecord(size, time, name, folder);
    InsertBucket(hash, record);
    FOrder.push_back(quint64(time) << 32 | record);
    ++FLive;
    FTotal += size;
    if (known >= 0)
        SweepIfWasteful();
}

bool TCacheIndex::Remove(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qint64 folder = FolderOf(path, slash, false);
    if (folder < 0)
        return false;
    size_t length = 0;
    const quint32 name = StageName(QStringView(path).mid(slash + 1), length);
    const qint64 known =
        Find(HashName(quint32(folder), NameAt(name), length), quint32(folder), NameAt(name), length);
    if (known < 0)
        return false;
    Kill(quint32(FBuckets[size_t(known)]));
    SweepIfWasteful();
    return true;
}

void TCacheIndex::Sort() {
    if (FSorted == FOrder.size())
        return;
    const auto less = [this](quint64 a, quint64 b) {
        if ((a >> 32) != (b >> 32))
            return a < b;
        return PathLess(quint32(a), quint32(b));
    };
    const auto first = FOrder.begin() + qsizetype(FHead);
    const auto middle = FOrder.begin() + qsizetype(std::max(FSorted, FHead));
    std::sort(middle, FOrder.end(), less);
    if (first != middle)
        std::inplace_merge(first, middle, FOrder.end(), less);
    FSorted = FOrder.size();
}

QString TCacheIndex::OldestPath() {
    Sort();
    while (At(quint32(FOrder[FHead])).Dead)
        ++FHead;
    return PathOf(At(quint32(FOrder[FHead])));
}

void TCacheIndex::RemoveOldest() {
    Sort();
    while (At(quint32(FOrder[FHead])).Dead)
        ++FHead;
    Kill(quint32(FOrder[FHead++]));
    if (FHead > 4096 && FHead * 2 > FOrder.size()) {
        FOrder.erase(FOrder.begin(), FOrder.begin() + qsizetype(FHead));
        FSorted -= FHead;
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

// Rebuilds the records, names and hash from the live lines, oldest first.
void TCacheIndex::SweepIfWasteful() {
    if (FDead <= 4096 || FDead <= FLive / 2)
        return;
    Sort();
    const auto records = std::move(FRecords);
    const auto names = std::move(FNames);
    const auto order = std::move(FOrder);
    const size_t head = FHead;
    FRecords = decltype(FRecords)();
    FNames = decltype(FNames)();
    FOrder = {};
    FNameUsed = 0;
    FRecordCount = 0;
    FHead = FSorted = 0;
    FDead = 0;
    FOrder.reserve(size_t(FLive));
    FBuckets.assign(BucketsFor(FLive), EmptyBucket);
    FBucketsUsed = 0;
    for (size_t i = head; i < order.size(); ++i) {
        const quint32 old = quint32(order[i]);
        const Record r = records[old >> RecordBits][old & RecordMask];
        if (r.Dead)
            continue;
        const char* oldName = names[r.Name >> 16].get() + (r.Name & 0xFFFF);
        const size_t length = std::strlen(oldName);
        if (FNames.empty() || length + 1 > size_t(std::max(0, NameChunk - int(FNameUsed)))) {
            FNames.push_back(std::make_unique_for_overwrite<char[]>(std::max<size_t>(NameChunk, length + 1)));
            FNameUsed = 0;
        }
        std::memcpy(FNames.back().get() + FNameUsed, oldName, length + 1);
        const quint32 name = quint32(FNames.size() - 1) << 16 | FNameUsed;
        FNameUsed += quint32(length + 1);
        const quint32 record = FRecordCount++;
        if ((record >> RecordBits) >= FRecords.size())
            FRecords.push_back(std::make_unique_for_overwrite<Record[]>(RecordMask + 1));
        At(record) = MakeRecord(r.Size(), r.Time, name, r.Folder);
        InsertBucket(HashName(r.Folder, oldName, length), record);
        FOrder.push_back(quint64(r.Time) << 32 | record);
    }
    FSorted = FOrder.size();
}
