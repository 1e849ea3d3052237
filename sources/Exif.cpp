#include "Exif.h"

#include "Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

const char* const OrientationNames[8] = {
    "Normal",
    "Mirrored",
    "Rotated 180",
    "Rotated 180, mirrored",
    "Rotated 90 left, mirrored",
    "Rotated 90 right",
    "Rotated 90 right, mirrored",
    "Rotated 90 left",
};

// Positions from 2 GiB on cannot be set, as with 32-bit signed file positions.
constexpr qint64 FirstBadPosition = qint64(1) << 31;

// A text value is read up to a zero byte, the end of its count or this many bytes, whichever
// comes first. The whole APP1 segment is at most 64 KiB, so no genuine value is longer; the bound
// keeps a hostile count from running a read through megabytes of picture data.
constexpr qint64 MaxTextLength = 65535;

// The header, both directories and the usual texts lie in the first few KiB: one read serves them.
constexpr qint64 WindowSize = 16384;
constexpr qint64 WindowAlign = 4096;

quint16 Word(const uchar* p) {
    return quint16(p[0] | p[1] << 8);
}

quint32 Long(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

// The open file, read through one window of its bytes so the many small reads cost one system
// call for the common layout. Nothing outside the file's size is ever read.
class TExif::Source {
public:
    Source(QFile& file, const QString& name) : FFile(file), FName(name), FSize(file.size()) {}

    qint64 Size() const { return FSize; }

    // n bytes at pos, valid until the next call; nullptr when the file ends before them.
    const uchar* Bytes(qint64 pos, qint64 n) {
        if (pos < 0 || n < 0 || n > FSize - pos)
            return nullptr;
        if (pos < FWindowPos || pos + n > FWindowPos + FWindow.size())
            Load(pos, n);
        return reinterpret_cast<const uchar*>(FWindow.constData()) + (pos - FWindowPos);
    }

    // As Bytes, for reads the layout cannot do without: a short file is an error.
    const uchar* Fixed(qint64 pos, qint64 n) {
        const uchar* p = Bytes(pos, n);
        if (!p)
            Fail(QStringLiteral("Read beyond end of file"));
        return p;
    }

    // A position the reader is about to move to.
    void CheckPosition(qint64 pos) const {
        if (pos >= FirstBadPosition)
            Fail(QStringLiteral("Seek position out of range"));
    }

    [[noreturn]] void Fail(const QString& what) const {
        throw EInOutError(QStringLiteral("%1: %2").arg(what, FName));
    }

private:
    void Load(qint64 pos, qint64 n) {
        const qint64 start = pos - pos % WindowAlign;
        const qint64 length = std::min(std::max(WindowSize, pos + n - start), FSize - start);
        FWindow.resize(length);
        FWindowPos = start;
        // A file cut short while it is read yields fewer bytes: never use what was not read.
        if (!FFile.seek(start) || FFile.read(FWindow.data(), length) != length) {
            FWindow.clear();
            Fail(QStringLiteral("Read beyond end of file"));
        }
    }

    QFile& FFile;
    const QString& FName;
    const qint64 FSize;
    QByteArray FWindow;
    qint64 FWindowPos = 0;
};

TExif::TExif() {
    ClearTags();
}

void TExif::ClearTags() {
    FImageDesc.clear();
    FMake.clear();
    FModel.clear();
    FOrientation = 1;
    FOrientationDesk = QString::fromLatin1(OrientationNames[0]);
    FCopyright.clear();
    FValid = false;
    FDateTime.clear();
    FDateTimeOriginal.clear();
    FDateTimeDigitized.clear();
    FUserComments.clear();
    idfp = 0;
}

void TExif::ReadFromFile(const QString& FileName) {
    // Folders, pipes and devices count as missing: opening a pipe would block the loader.
    const QFileInfo info(FileName);
    if (!info.exists() || !info.isFile())
        return;
    ClearTags();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(QStringLiteral("Cannot open file: %1 (%2)").arg(FileName, file.errorString()));
    Source f(file, FileName);
    ReadTags(f);
}

void TExif::ReadTags(Source& f) {
    const uchar* soi = f.Fixed(0, 2);
    if (soi[0] != 0xFF || soi[1] != 0xD8)
        return;
    qint64 app1 = 2;
    const uchar* marker = f.Fixed(app1, 9);
    if (marker[0] == 0xFF && marker[1] == 0xE0) {
        app1 = 20; // behind a JFIF segment taken to be 16 bytes long
        marker = f.Fixed(app1, 9);
    }
    if (marker[0] != 0xFF || marker[1] != 0xE1)
        return;
    FValid = true;

    // Behind the marker, the segment length and "Exif\0\0"; the first directory is taken to follow
    // the 8-byte header directly and its entry count is not used.
    const qint64 tiff = app1 + 10;
    f.Fixed(app1 + 9, 11);

    qint64 pos = tiff + 10;
    for (int i = 0; i < 12; ++i, pos += 12) {
        const uchar* entry = f.Fixed(pos, 12);
        const quint16 tag = Word(entry);
        const quint32 count = Long(entry + 4);
        const quint32 value = Long(entry + 8);
        switch (tag) {
        case 0x010E:
            FImageDesc = ReadExifString(f, tiff + value, count);
            break;
        case 0x010F:
            FMake = ReadExifString(f, tiff + value, count);
            break;
        case 0x0110:
            FModel = ReadExifString(f, tiff + value, count);
            break;
        case 0x0112:
            FOrientation = quint8(value);
            FOrientationDesk = value >= 1 && value <= 8 ? QString::fromLatin1(OrientationNames[value - 1])
                                                        : QStringLiteral("Unknown");
            break;
        case 0x0132:
            FDateTime = ReadExifString(f, tiff + value, count);
            break;
        case 0x8298:
            FCopyright = ReadExifString(f, tiff + value, count);
            break;
        case 0x8769:
            idfp = value;
            break;
        default:
            break;
        }
    }

    if (idfp == 0)
        return;
    pos = tiff + idfp + 2; // behind the sub-directory's entry count
    f.CheckPosition(pos);
    for (int i = 0; i < 24; ++i, pos += 12) {
        const uchar* entry = f.Fixed(pos, 12);
        const quint16 tag = Word(entry);
        const quint32 count = Long(entry + 4);
        const quint32 value = Long(entry + 8);
        switch (tag) {
        case 0x9003:
            FDateTimeOriginal = ReadExifString(f, tiff + value, count);
            break;
        case 0x9004:
            FDateTimeDigitized = ReadExifString(f, tiff + value, count);
            break;
        case 0x9286:
            FUserComments = ReadExifString(f, tiff + value, count);
            break;
        default:
            break;
        }
    }
}

// The value field is always taken as a position, also for values short enough to sit in the
// field itself. Each byte is one character of code 0 to 255; a zero byte ends the text; a text
// that runs past the end of the file is empty.
QString TExif::ReadExifString(Source& f, qint64 position, quint32 count) {
    f.CheckPosition(position);
    if (count == 0)
        return {};
    const qint64 wanted = std::min(std::max(qint64(count) - 1, qint64(1)), MaxTextLength);
    QByteArray text;
    qint64 done = 0;
    while (done < wanted) {
        const qint64 chunk = std::min({wanted - done, f.Size() - (position + done), WindowSize});
        if (chunk <= 0)
            return {};
        const uchar* p = f.Bytes(position + done, chunk);
        if (const void* zero = std::memchr(p, 0, size_t(chunk))) {
            text.append(reinterpret_cast<const char*>(p), static_cast<const uchar*>(zero) - p);
            return QString::fromLatin1(text);
        }
        text.append(reinterpret_cast<const char*>(p), chunk);
        done += chunk;
    }
    return QString::fromLatin1(text);
}

int ExifOrientation(const uchar* segment, qsizetype size) {
    constexpr qsizetype Identifier = 6; // "Exif" and two zero bytes
    if (!segment || size < Identifier + 8 || std::memcmp(segment, "Exif\0\0", Identifier) != 0)
        return 1;
    const uchar* tiff = segment + Identifier;
    const qint64 length = size - Identifier;
    bool big;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else
        return 1;
    auto word = [&](qint64 at) {
        return big ? quint16(tiff[at] << 8 | tiff[at + 1]) : Word(tiff + at);
    };
    auto dword = [&](qint64 at) {
        return big ? quint32(tiff[at]) << 24 | quint32(tiff[at + 1]) << 16 | quint32(tiff[at + 2]) << 8 |
                         quint32(tiff[at + 3])
                   : Long(tiff + at);
    };
    if (word(2) != 42)
        return 1;
    const qint64 directory = dword(4);
    if (directory < 8 || directory > length - 2)
        return 1;
    const int count = word(directory);
    for (qint64 i = 0, entry = directory + 2; i < count && entry + 12 <= length; ++i, entry += 12) {
        if (word(entry) != 0x0112)
            continue;
        // A SHORT, held in the first two bytes of the value field.
        constexpr quint16 Short = 3;
        if (word(entry + 2) != Short || dword(entry + 4) < 1)
            return 1;
        const int value = word(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}
