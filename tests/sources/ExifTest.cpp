/*
 * Tests the EXIF reader TExif by building JPEG files byte by byte, writing them to a temporary
 * folder and checking the tags ReadFromFile gives back. MakeTiff lays out a little- or big-endian
 * TIFF block with a first directory, its values and an optional sub-directory. Jpeg wraps that
 * block in marker segments, with a chosen lead in front of the APP1 block. Parameterised suites
 * vary where the block sits, which entries are read, text counts, orientation values, cut files
 * and far positions. Several tests read a camera file first so that the resets of a later read
 * show. A seeded loop feeds thousands of damaged copies and accepts only a finished read or
 * EInOutError.
 */
#include "Exif.h"

#include "Exceptions.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// ---- Building camera-style files byte by byte ----

template <size_t N> QByteArray Raw(const char (&s)[N]) {
    return QByteArray(s, N - 1); // keeps embedded zero bytes
}

// Appends v as two bytes, high byte first for big-endian files and low byte first otherwise, so 42
// becomes 00 2A or 2A 00.
void PutWord(QByteArray& out, quint16 v, bool bigEndian) {
    if (bigEndian)
        out.append(char(v >> 8)).append(char(v));
    else
        out.append(char(v)).append(char(v >> 8));
}

// Appends v as four bytes in the file's byte order: the shift runs 24, 16, 8, 0 for big-endian and
// 0, 8, 16, 24 otherwise, so 8 becomes 00 00 00 08 or 08 00 00 00.
void PutLong(QByteArray& out, quint32 v, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Overwrites four bytes in place, always low byte first, so it only suits blocks built
// little-endian; pos must leave four bytes inside the array.
void SetLong(QByteArray& bytes, qint64 pos, quint32 v) {
    for (int i = 0; i < 4; ++i)
        bytes[pos + i] = char(v >> (8 * i));
}

// One directory entry as MakeTiff writes it: with data empty, value goes into the entry's
// four-byte field; otherwise data is appended behind the directory and the field gets its offset.
struct Entry {
    quint16 tag = 0;
    quint32 count = 1;
    quint32 value = 0;
    QByteArray data;             // stored behind its directory; the value points at it
    bool pointsToSubIfd = false; // the value is the Exif sub-directory's offset
};

// The count includes the terminating zero, so a five-letter text gives count 6 and six stored
// bytes.
Entry Text(quint16 tag, const QByteArray& text) {
    return {tag, quint32(text.size() + 1), 0, text + '\0'};
}
// Keeps count apart from the data's length, so a test can write a count larger or smaller than the
// bytes stored.
Entry Stored(quint16 tag, const QByteArray& data, quint32 count) {
    return {tag, count, 0, data};
}
Entry Number(quint16 tag, quint32 value, quint32 count = 1) {
    return {tag, count, value, {}};
}
// Its value is replaced by Tiff::subIfdOffset when written, and that offset is 0 when MakeTiff
// gets no sub-directory entries.
Entry SubIfd() {
    return {0x8769, 1, 0, {}, true};
}
Entry Filler() {
    return Number(0x0128, 2); // resolution unit: not one the reader takes
}

// Offsets inside bytes count from its first byte, the byte-order mark.
struct Tiff {
    QByteArray bytes;
    quint32 subIfdOffset = 0; // from the header; 0 when there is no sub-directory
};

// Header, first directory at offset 8, its values, then the Exif sub-directory and its values,
// as cameras lay them out.
Tiff MakeTiff(const std::vector<Entry>& main, const std::vector<Entry>& exif = {}, bool bigEndian = false) {
    // Size of a value area, with each value padded to an even length as writeDirectory pads it;
    // the 13 bytes of the model text take 14.
    auto dataSize = [](const std::vector<Entry>& entries) {
        quint32 size = 0;
        for (const Entry& e : entries)
            size += quint32(e.data.size() + e.data.size() % 2);
        return size;
    };
    // Entry count (2), twelve bytes per entry and the four-byte next-directory link, so twelve
    // entries take 150 bytes.
    auto dirSize = [](const std::vector<Entry>& entries) {
        return quint32(2 + 12 * entries.size() + 4);
    };
    Tiff tiff;
    // Values start right behind the first directory; for the camera's twelve entries that is 8 +
    // 150 = 158.
    const quint32 mainData = 8 + dirSize(main);
    if (!exif.empty())
        tiff.subIfdOffset = mainData + dataSize(main);

    QByteArray& out = tiff.bytes;
    out.append(bigEndian ? "MM" : "II");
    PutWord(out, 42, bigEndian);
    PutLong(out, 8, bigEndian);
    // Writes one directory, then its values; dataOffset must be the block position right behind
    // this directory, because that is where the values land when appended at the end.
    auto writeDirectory = [&](const std::vector<Entry>& entries, quint32 dataOffset) {
        PutWord(out, quint16(entries.size()), bigEndian);
        QByteArray data;
        for (const Entry& e : entries) {
            PutWord(out, e.tag, bigEndian);
            // Type 4 for a number kept in the field, type 2 for every stored value, whatever its
            // bytes hold.
            PutWord(out, e.data.isEmpty() ? 4 : 2, bigEndian);
            PutLong(out, e.count, bigEndian);
            if (!e.data.isEmpty()) {
                // Offset of this value: dataOffset plus the padded values before it, the same sum
                // dataSize makes.
                PutLong(out, dataOffset + quint32(data.size()), bigEndian);
                data.append(e.data);
                // Keeps the next value on an even offset.
                if (data.size() % 2)
                    data.append('\0');
            } else {
                PutLong(out, e.pointsToSubIfd ? tiff.subIfdOffset : e.value, bigEndian);
            }
        }
        PutLong(out, 0, bigEndian); // no next directory
        out.append(data);
    };
    // The first directory's values must be appended before the sub-directory is written, because
    // subIfdOffset was computed as the position right behind them.
    writeDirectory(main, mainData);
    if (!exif.empty())
        writeDirectory(exif, tiff.subIfdOffset + dirSize(exif));
    return tiff;
}

// Direct puts APP1 right after the start marker; the others put in front of it a JFIF segment of
// 16 or 18 bytes, or a quantisation table, or give a JFIF segment with no APP1 at all.
enum class Lead { Direct, Jfif16, Jfif18, JfifWithoutExif, TableFirst };

// Test names from the cases' own names.
struct CaseName {
    // Test names come straight from the param's name field, so each name must be a valid test-name
    // identifier.
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

// Indexed by the enum's value, so this array must follow the enum's order.
void PrintTo(Lead lead, std::ostream* os) {
    const char* names[] = {"Direct", "Jfif16", "Jfif18", "JfifWithoutExif", "TableFirst"};
    *os << names[int(lead)];
}

// Position of the TIFF header: start marker, APP1 marker, length and "Exif\0\0" take 2 + 2 + 2 + 6
// = 12 bytes for Direct, and the 16-byte JFIF segment with its marker adds 18; callers use it only
// with Direct and Jfif16.
qint64 TiffPosition(Lead lead) {
    return lead == Lead::Direct ? 12 : 30;
}

// JFIF segment: marker, a big-endian length that counts itself but not the marker, 14 fixed bytes,
// then zeros up to the length; 16 adds none and 18 adds two, moving everything behind it two bytes
// later.
void PutJfif(QByteArray& out, int length) {
    out.append(Raw("\xFF\xE0"));
    PutWord(out, quint16(length), true);
    out.append(Raw("JFIF\0\x01\x02\0\0\x01\0\x01\0\0"));
    out.append(QByteArray(length - 16, '\0'));
}

// Quantisation-table segment: length 0x43 = 67 counts the two length bytes, one table byte and 64
// entries.
void PutQuantTable(QByteArray& out) {
    out.append(Raw("\xFF\xDB\0\x43\0"));
    out.append(QByteArray(64, '\x10'));
}

// Assembles the start marker, the chosen lead, the APP1 block holding the TIFF, the quantisation
// table unless it came first, a scan header, filler picture bytes and the end marker.
QByteArray Jpeg(const Tiff& tiff, Lead lead = Lead::Direct) {
    QByteArray out = Raw("\xFF\xD8");
    if (lead == Lead::TableFirst)
        PutQuantTable(out);
    if (lead == Lead::Jfif16 || lead == Lead::JfifWithoutExif)
        PutJfif(out, 16);
    if (lead == Lead::Jfif18)
        PutJfif(out, 18);
    if (lead != Lead::JfifWithoutExif) {
        out.append(Raw("\xFF\xE1"));
        // The APP1 length counts its own two bytes, the six bytes of "Exif\0\0" and the TIFF, so
        // the camera's 416-byte block gives 424.
        PutWord(out, quint16(2 + 6 + tiff.bytes.size()), true);
        out.append(Raw("Exif\0\0"));
        out.append(tiff.bytes);
    }
    if (lead != Lead::TableFirst)
        PutQuantTable(out);
    out.append(Raw("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0"));
    out.append(QByteArray(1024, '\x55')); // stands in for the compressed picture
    out.append(Raw("\xFF\xD9"));
    return out;
}

// ---- A camera's file ----

const QString cameraDesc = "Harbour at dusk";
const QString cameraMake = "Canon";
const QString cameraModel = "Canon EOS 5D";
const QString cameraDateTime = "2021:07:14 18:30:05";
const QString cameraCopyright = "Ann Example";
const QString cameraOriginal = "2021:07:14 18:29:59";
const QString cameraDigitized = "2021:07:14 18:30:01";

// Twelve entries, the most the placement cases show the reader taking from a first directory, with
// the sub-directory pointer last.
std::vector<Entry> CameraMain() {
    return {
        Text(0x010E, cameraDesc.toLatin1()),
        Text(0x010F, cameraMake.toLatin1()),
        Text(0x0110, cameraModel.toLatin1()),
        Number(0x0112, 6),
        Stored(0x011A, Raw("\x48\0\0\0\x01\0\0\0"), 1),
        Stored(0x011B, Raw("\x48\0\0\0\x01\0\0\0"), 1),
        Number(0x0128, 2),
        Text(0x0131, "Firmware 1.0.2"),
        Text(0x0132, cameraDateTime.toLatin1()),
        Number(0x0213, 2),
        Text(0x8298, cameraCopyright.toLatin1()),
        SubIfd(),
    };
}

// The user comment is stored as 31 bytes with a count of 35, and only its leading "ASCII" comes
// back.
std::vector<Entry> CameraExif() {
    return {
        Stored(0x829A, Raw("\x01\0\0\0\xC8\0\0\0"), 1),
        Number(0x9000, 0x30333230, 4), // "0230" held in the field itself
        Text(0x9003, cameraOriginal.toLatin1()),
        Text(0x9004, cameraDigitized.toLatin1()),
        Stored(0x9286, Raw("ASCII\0\0\0Sunset over the harbour"), 35),
        Number(0xA001, 1),
    };
}

// The camera's block is 416 bytes: 8 of header, 150 of first directory, 100 of values, 78 of
// sub-directory and 80 of values, with subIfdOffset 258.
Tiff CameraTiff() {
    return MakeTiff(CameraMain(), CameraExif());
}

void ExpectCameraTags(const TExif& exif) {
    EXPECT_TRUE(exif.Valid());
    EXPECT_EQ(exif.ImageDesc(), cameraDesc);
    EXPECT_EQ(exif.Make(), cameraMake);
    EXPECT_EQ(exif.Model(), cameraModel);
    EXPECT_EQ(exif.Orientation(), 6);
    EXPECT_EQ(exif.OrientationDesk(), "Rotated 90 right");
    EXPECT_EQ(exif.DateTime(), cameraDateTime);
    EXPECT_EQ(exif.Copyright(), cameraCopyright);
    EXPECT_EQ(exif.DateTimeOriginal(), cameraOriginal);
    EXPECT_EQ(exif.DateTimeDigitized(), cameraDigitized);
    EXPECT_EQ(exif.UserComments(), "ASCII"); // the character-code field ends at its zero fill
}

// What a reader holding no tags gives: empty texts and orientation 1 named "Normal"; each caller
// checks Valid itself, because it differs among them.
void ExpectTagsReset(const TExif& exif) {
    EXPECT_TRUE(exif.ImageDesc().isEmpty());
    EXPECT_TRUE(exif.Make().isEmpty());
    EXPECT_TRUE(exif.Model().isEmpty());
    EXPECT_EQ(exif.Orientation(), 1);
    EXPECT_EQ(exif.OrientationDesk(), "Normal");
    EXPECT_TRUE(exif.Copyright().isEmpty());
    EXPECT_TRUE(exif.DateTime().isEmpty());
    EXPECT_TRUE(exif.DateTimeOriginal().isEmpty());
    EXPECT_TRUE(exif.DateTimeDigitized().isEmpty());
    EXPECT_TRUE(exif.UserComments().isEmpty());
}

// First directory of twelve entries: the given ones first, fillers behind.
std::vector<Entry> Twelve(std::vector<Entry> entries) {
    // Pads with Filler entries only; a list of twelve or more is returned unchanged.
    while (entries.size() < 12)
        entries.push_back(Filler());
    return entries;
}

class ExifTest : public ::testing::Test {
protected:
    // A second write under the same name replaces the earlier file.
    QString Write(const QByteArray& bytes, const QString& name = "picture.jpg") {
        const QString path = FDir.filePath(name);
        testsupport::WriteBytes(path, bytes);
        return path;
    }

    // A reader that has just read the camera's file, so that resets show.
    void ReadCamera(TExif& exif) {
        // Uses its own name, so it never replaces a file a test wrote first, as ExifCut does
        // before calling it.
        exif.ReadFromFile(Write(Jpeg(CameraTiff()), "camera.jpg"));
        ASSERT_TRUE(exif.Valid());
    }

    // Removed with its files when the fixture is destroyed, so each test starts in an empty
    // folder.
    QTemporaryDir FDir;
};

// ---- Where the APP1 segment is looked for ----

class ExifValidLead : public ExifTest, public ::testing::WithParamInterface<Lead> {};

// Only these two leads are valid; the other leads are in invalidCases.
TEST_P(ExifValidLead, CameraFileGivesItsTags) {
    TExif exif;
    exif.ReadFromFile(Write(Jpeg(CameraTiff(), GetParam())));
    ExpectCameraTags(exif);
}

// Names come from PrintTo(Lead), e.g. "Jfif16".
INSTANTIATE_TEST_SUITE_P(Leads, ExifValidLead, ::testing::Values(Lead::Direct, Lead::Jfif16),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

struct InvalidCase {
    const char* name;
    // Capture-less lambdas convert to this plain function pointer, which lets the cases sit in a
    // constant array.
    QByteArray (*make)();
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case moves or hides the APP1 block: 18 bytes of JFIF put it at 22 instead of 20, a table
// first puts it at 71, two zero bytes put it at 4, eight bytes in front move the start marker off
// offset 0, and one file has no APP1.
const InvalidCase invalidCases[] = {
    {"JfifOfLength18",
     [] {
         return Jpeg(CameraTiff(), Lead::Jfif18);
     }},
    {"JfifWithoutApp1Behind",
     [] {
         return Jpeg(CameraTiff(), Lead::JfifWithoutExif);
     }},
    {"TableBeforeApp1",
     [] {
         return Jpeg(CameraTiff(), Lead::TableFirst);
     }},
    {"NotAJpeg",
     [] {
         return Raw("\x89PNG\r\n\x1A\n") + Jpeg(CameraTiff());
     }},
    {"App1AfterTwoBytesOfPadding",
     [] {
         return Raw("\xFF\xD8\0\0") + Jpeg(CameraTiff()).mid(2);
     }},
};

class ExifInvalidLayout : public ExifTest, public ::testing::WithParamInterface<InvalidCase> {};

// Reading the camera file first shows that a failed layout also clears tags left from the earlier
// read.
TEST_P(ExifInvalidLayout, IsNotValidAndResetsEveryTag) {
    TExif exif;
    ReadCamera(exif);
    exif.ReadFromFile(Write(GetParam().make()));
    EXPECT_FALSE(exif.Valid());
    ExpectTagsReset(exif);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExifInvalidLayout, ::testing::ValuesIn(invalidCases), CaseName());

// Valid is true here even though no tag comes out, and the camera tags read just before are
// cleared.
TEST_F(ExifTest, BigEndianFileIsValidButItsTagsAreNotRecognised) {
    TExif exif;
    ReadCamera(exif);
    exif.ReadFromFile(Write(Jpeg(MakeTiff(CameraMain(), CameraExif(), true))));
    EXPECT_TRUE(exif.Valid());
    ExpectTagsReset(exif);
}

// ---- Which entries are read ----

struct PlacementCase {
    const char* name;
    int makeIndex;     // in the first directory, from 0
    int subIfdIndex;   // in the first directory
    int originalIndex; // in the sub-directory
    bool makeRead;
    bool originalRead;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

// Indexes 11 and 23 are the twelfth and twenty-fourth entries and are read; index 12 in the first
// directory or 24 in the sub-directory is not, though both directories hold more. A sub-directory
// pointer at index 12 also hides DateTimeOriginal at index 0.
const PlacementCase placementCases[] = {
    {"TwelfthEntriesAreRead", 11, 10, 23, true, true},
    {"MakeAsThirteenthIsNotRead", 12, 0, 0, false, true},
    {"SubDirectoryAsThirteenthIsNotRead", 0, 12, 0, true, false},
    {"TwentyFifthSubEntryIsNotRead", 0, 1, 24, true, false},
};

class ExifPlacement : public ExifTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ExifPlacement, OnlyTwelveAndTwentyFourEntriesCount) {
    const PlacementCase& c = GetParam();
    // Counts of 14 and 26 make both directories longer than the entries read, so the unread
    // entries really exist in the file.
    std::vector<Entry> main(14, Filler());
    main[c.makeIndex] = Text(0x010F, "Nikon");
    main[c.subIfdIndex] = SubIfd();
    std::vector<Entry> exif(26, Filler());
    exif[c.originalIndex] = Text(0x9003, cameraOriginal.toLatin1());

    TExif reader;
    reader.ReadFromFile(Write(Jpeg(MakeTiff(main, exif))));
    EXPECT_TRUE(reader.Valid());
    EXPECT_EQ(reader.Make(), c.makeRead ? "Nikon" : "");
    EXPECT_EQ(reader.DateTimeOriginal(), c.originalRead ? cameraOriginal : "");
}

INSTANTIATE_TEST_SUITE_P(Entries, ExifPlacement, ::testing::ValuesIn(placementCases), CaseName());

TEST_F(ExifTest, ValueFieldIsAlwaysTakenAsAPosition) {
    // A four-byte text sits in the field itself by the format's rule; the reader reads from the
    // position the field's number gives instead: 0 is the TIFF header's "II*".
    TExif exif;
    // Position 0 holds "II", 42 and 0, and 42 is '*', so the text ends after three bytes although
    // its count is 4.
    exif.ReadFromFile(Write(Jpeg(MakeTiff(Twelve({Number(0x0110, 0, 4), Number(0x010F, 0x0041424D, 4)})))));
    EXPECT_EQ(exif.Model(), "II*");
    EXPECT_EQ(exif.Make(), ""); // far behind the end of the file: that value alone is empty
}

TEST_F(ExifTest, NewReadStartsFromResetTags) {
    TExif exif;
    ReadCamera(exif);
    // No sub-directory here, and the file ends with its EXIF block, before the camera's
    // sub-directory offset: a sub-directory position kept from before would fail the read.
    const Tiff tiff = MakeTiff(Twelve({Text(0x010F, "Pentax")}));
    // The new block is 158 bytes, 150 of directory and "Pentax\0" padded to 8, which is less than
    // the camera's sub-directory offset of 258.
    ASSERT_LT(tiff.bytes.size(), CameraTiff().subIfdOffset);
    // Keeps the 12 bytes before the block and the block itself, dropping the table, scan and
    // picture bytes.
    exif.ReadFromFile(Write(Jpeg(tiff).left(TiffPosition(Lead::Direct) + tiff.bytes.size())));
    EXPECT_EQ(exif.Make(), "Pentax");
    EXPECT_EQ(exif.Model(), "");
    EXPECT_EQ(exif.DateTimeOriginal(), "");
    EXPECT_EQ(exif.UserComments(), "");
}

// ---- Text values ----

struct TextCase {
    const char* name;
    QByteArray stored;
    quint32 count;
    QString expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// At most count − 1 bytes are read, but one byte for count 1 and none for count 0, ending earlier
// at the first zero; count 5 on the date gives "2021". Each byte becomes the Latin-1 character of
// its code, so 0xE9 gives é.
const TextCase textCases[] = {
    {"EndsAtItsZeroByte", Raw("2021:07:14 18:30:05\0"), 20, "2021:07:14 18:30:05"},
    {"EndsAtFirstOfSeveralZeros", Raw("2021:07:14 18:30:05\0\0\0\0\0"), 24, "2021:07:14 18:30:05"},
    {"ZeroPadsInsideTheCount", Raw("2021:07:14\0\0\0\0\0\0\0\0\0\0"), 20, "2021:07:14"},
    {"CountMinusOneBytes", Raw("2021:07:14 18:30:05\0"), 5, "2021"},
    {"NoZeroNeededWithinCount", Raw("2021:07:14 18:30:05XY"), 20, "2021:07:14 18:30:05"},
    {"CountTwoGivesOneByte", Raw("AB\0"), 2, "A"},
    {"CountOneGivesOneByte", Raw("AB\0"), 1, "A"},
    {"CountZeroIsEmpty", Raw("AB\0"), 0, ""},
    {"LeadingZeroIsEmpty", Raw("\0AB\0"), 4, ""},
    {"BytesAreLatin1Codes", Raw("Caf\xE9 \x80\xFF\0"), 8, QString::fromUtf8("Caf\xC3\xA9 \xC2\x80\xC3\xBF")},
};

class ExifText : public ExifTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ExifText, DateTimeValue) {
    const TextCase& c = GetParam();
    TExif exif;
    exif.ReadFromFile(Write(Jpeg(MakeTiff(Twelve({Stored(0x0132, c.stored, c.count)})))));
    EXPECT_EQ(exif.DateTime(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ExifText, ::testing::ValuesIn(textCases), CaseName());

// A text stored as the last bytes of the file.
struct TailCase {
    const char* name;
    QByteArray tail;
    quint32 count;
    QString expected;
};

void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

// At most count − 1 bytes and never more than 65535; if those bytes run past the end with no zero
// on the way, the value is empty. Count 100 over ten bytes gives "", count 5 gives "NoZe", and
// counts of 0xFFFFFFFF or 65536 stop at 65535 bytes or at an earlier zero.
const TailCase tailCases[] = {
    {"EndsWithinTheFile", "NoZeroHere", 5, "NoZe"},
    {"RunsPastTheEndIsEmpty", "NoZeroHere", 100, ""},
    {"LastByteZero", Raw("Tail\0"), 100, "Tail"},
    {"HugeCountStopsAtZero", QByteArray(1000, 'A') + '\0', 0xFFFFFFFF, QString(1000, 'A')},
    {"HugeCountStopsAt64KiB", QByteArray(100000, 'A'), 0xFFFFFFFF, QString(65535, 'A')},
    {"CountOf65536StopsAt64KiB", QByteArray(70000, 'A'), 65536, QString(65535, 'A')},
    {"CountOf65536ReadsToItsZero", QByteArray(1000, 'A') + '\0', 65536, QString(1000, 'A')},
};

class ExifTail : public ExifTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(ExifTail, TextAtTheEndOfTheFile) {
    const TailCase& c = GetParam();
    // No data is stored for the entry; its position is patched in below, and the text goes behind
    // the JPEG's end marker.
    QByteArray bytes = Jpeg(MakeTiff(Twelve({Number(0x0132, 0, c.count)})));
    // 12 bytes to the TIFF header, then 8 header bytes and the 2-byte entry count put the first
    // entry at 22.
    const qint64 entry = TiffPosition(Lead::Direct) + 10;
    // The value field lies 8 bytes into the entry; it gets the file's current length measured from
    // the TIFF header, which is where the appended tail starts.
    SetLong(bytes, entry + 8, quint32(bytes.size() - TiffPosition(Lead::Direct)));
    bytes.append(c.tail);

    TExif exif;
    exif.ReadFromFile(Write(bytes));
    EXPECT_EQ(exif.DateTime(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ExifTail, ::testing::ValuesIn(tailCases), CaseName());

// ---- Orientation ----

struct OrientationCase {
    quint32 value;
    quint8 orientation;
    const char* name;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.value;
}

// Orientation() keeps the low byte while the name comes from the whole value: 262 is 0x106, giving
// 6 but "Unknown", 0x00060000 gives 0, and 0xFFFFFF01 gives 1 named "Unknown".
const OrientationCase orientationCases[] = {
    {1, 1, "Normal"},
    {2, 2, "Mirrored"},
    {3, 3, "Rotated 180"},
    {4, 4, "Rotated 180, mirrored"},
    {5, 5, "Rotated 90 left, mirrored"},
    {6, 6, "Rotated 90 right"},
    {7, 7, "Rotated 90 right, mirrored"},
    {8, 8, "Rotated 90 left"},
    {0, 0, "Unknown"},
    {9, 9, "Unknown"},
    {262, 6, "Unknown"},
    {0x00060000, 0, "Unknown"},
    {0xFFFFFF01, 1, "Unknown"},
};

class ExifOrientation : public ExifTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(ExifOrientation, LowByteAndNameOfWholeValue) {
    const OrientationCase& c = GetParam();
    TExif exif;
    exif.ReadFromFile(Write(Jpeg(MakeTiff(Twelve({Number(0x0112, c.value)})))));
    EXPECT_EQ(exif.Orientation(), c.orientation);
    EXPECT_EQ(exif.OrientationDesk(), c.name);
}

// Names are "Value" plus the number, e.g. "Value262".
INSTANTIATE_TEST_SUITE_P(Values, ExifOrientation, ::testing::ValuesIn(orientationCases),
                         [](const auto& info) { return "Value" + std::to_string(info.param.value); });

// ---- Files cut short and positions out of range ----

struct CutCase {
    const char* name;
    Lead lead;
    qint64 (*length)(const Tiff& tiff, qint64 tiffPos); // bytes kept
    bool valid;
    quint8 orientation;
    bool mainTexts;    // texts of the first directory kept
    bool originalDate; // first text of the sub-directory kept
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Direct lengths 0, 1 and 10 stop before the TIFF header at 12, and 28 bytes of a Jfif16 file stop
// two bytes before its header at 30, so all four leave Valid false; h + 9 keeps the 8-byte header
// and one byte more, so Valid is true with no tags.
const CutCase cutCases[] = {
    {"Empty", Lead::Direct, [](const Tiff&, qint64) { return qint64(0); }, false, 1, false, false},
    {"OneByte", Lead::Direct, [](const Tiff&, qint64) { return qint64(1); }, false, 1, false, false},
    {"ShortOfFirstSegmentMarker", Lead::Direct, [](const Tiff&, qint64) { return qint64(10); }, false, 1,
     false, false},
    {"ShortBehindJfif", Lead::Jfif16, [](const Tiff&, qint64) { return qint64(28); }, false, 1, false, false},
    {"ShortOfTiffHeader", Lead::Direct, [](const Tiff&, qint64 h) { return h + 9; }, true, 1, false, false},
    // Behind the orientation entry, but before the texts its earlier entries point to.
    {"InsideFirstDirectory", Lead::Jfif16, [](const Tiff&, qint64 h) { return h + 10 + 12 * 5 + 7; }, true, 6,
     false, false},
    {"InsideSubDirectory", Lead::Direct,
     [](const Tiff& t, qint64 h) { return h + t.subIfdOffset + 2 + 12 * 20 + 3; }, true, 6, true, true},
};

class ExifCut : public ExifTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ExifCut, EndsWithInOutErrorKeepingTagsReadSoFar) {
    const CutCase& c = GetParam();
    const Tiff tiff = CameraTiff();
    const qint64 tiffPos = TiffPosition(c.lead);
    // For InsideSubDirectory the cut lies 2 + 12·20 + 3 = 245 bytes behind offset 258, at 515 in a
    // file whose TIFF block ends at 428, among the picture bytes; the read still throws, keeping
    // both directories' texts.
    const QString path = Write(Jpeg(tiff, c.lead).left(c.length(tiff, tiffPos)));

    TExif exif;
    // The camera file is read first, so values the cut file never reaches must come out reset
    // rather than left over.
    ReadCamera(exif);
    try {
        exif.ReadFromFile(path);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The error's message has to name the file.
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
    EXPECT_EQ(exif.Valid(), c.valid);
    EXPECT_EQ(exif.Orientation(), c.orientation);
    EXPECT_EQ(exif.Make(), c.mainTexts ? cameraMake : "");
    EXPECT_EQ(exif.DateTime(), c.mainTexts ? cameraDateTime : "");
    EXPECT_EQ(exif.Copyright(), c.mainTexts ? cameraCopyright : "");
    EXPECT_EQ(exif.DateTimeOriginal(), c.originalDate ? cameraOriginal : "");
}

INSTANTIATE_TEST_SUITE_P(Files, ExifCut, ::testing::ValuesIn(cutCases), CaseName());

struct PositionCase {
    const char* name;
    quint16 tag;     // placed as the second entry, behind a DateTime that is kept
    qint64 position; // from the start of the file
    bool fails;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

// Positions from here on no longer fit a signed 32-bit number.
constexpr qint64 twoGiB = qint64(1) << 31;

// A text at 2^31 − 1 is simply empty, while a text at 2^31 or beyond, or a sub-directory at
// either, ends the read with EInOutError; the last text case gives the field its largest value,
// 0xFFFFFFFF.
const PositionCase positionCases[] = {
    {"TextJustBelow2GiBIsEmpty", 0x010F, twoGiB - 1, false},
    {"TextAt2GiBFails", 0x010F, twoGiB, true},
    {"TextAtTopOfRangeFails", 0x010F, 12 + 0xFFFFFFFFll, true},
    {"SubDirectoryAt2GiBFails", 0x8769, twoGiB, true},
    {"SubDirectoryPastTheEndFails", 0x8769, twoGiB - 1, true},
};

class ExifPosition : public ExifTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(ExifPosition, FarPositions) {
    const PositionCase& c = GetParam();
    const qint64 h = TiffPosition(Lead::Direct);
    // The sub-directory's entries start 2 bytes behind its offset.
    const qint64 value = c.position - h - (c.tag == 0x8769 ? 2 : 0);
    const QString path = Write(
        Jpeg(MakeTiff(Twelve({Text(0x0132, cameraDateTime.toLatin1()), Number(c.tag, quint32(value), 5)}))));
    TExif exif;
    if (c.fails)
        EXPECT_THROW(exif.ReadFromFile(path), EInOutError);
    else
        EXPECT_NO_THROW(exif.ReadFromFile(path));
    // Whether or not the read threw, the block stays valid, DateTime keeps its value and Make
    // stays empty.
    EXPECT_TRUE(exif.Valid());
    EXPECT_EQ(exif.DateTime(), cameraDateTime);
    EXPECT_EQ(exif.Make(), "");
}

INSTANTIATE_TEST_SUITE_P(Values, ExifPosition, ::testing::ValuesIn(positionCases), CaseName());

// ---- Names that are no readable file ----

TEST_F(ExifTest, NewReaderHasResetTags) {
    TExif exif;
    EXPECT_FALSE(exif.Valid());
    ExpectTagsReset(exif);
}

TEST_F(ExifTest, MissingFileFolderOrPipeChangesNothing) {
    const QString pipe = FDir.filePath("pipe.jpg");
    // A named pipe in the temporary folder; 0600 lets only the owner read and write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = FDir.filePath("folder.jpg");
    ASSERT_TRUE(QDir().mkdir(folder));

    // None of these names gives an error or clears anything: the camera tags read just before stay
    // as they are.
    for (const QString& name : {FDir.filePath("missing.jpg"), folder, pipe}) {
        SCOPED_TRACE(name.toStdString());
        TExif exif;
        ReadCamera(exif);
        exif.ReadFromFile(name); // a pipe without a writer would block an open for ever
        ExpectCameraTags(exif);
    }
}

// ---- Damaged files ----

// Cut and altered copies of camera files either read to the end or end with EInOutError; nothing
// else, and never a read outside the file (the sanitizer build checks that).
TEST_F(ExifTest, DamagedFilesReadOrFailCleanly) {
    // A fixed seed gives the same 3000 damaged files on every run.
    std::mt19937 random(20240611);
    const QByteArray originals[] = {Jpeg(CameraTiff()), Jpeg(CameraTiff(), Lead::Jfif16)};
    const QString path = FDir.filePath("damaged.jpg");
    int failed = 0;
    int completed = 0;
    for (int round = 0; round < 3000; ++round) {
        // Rounds alternate between the Direct and Jfif16 camera files, with the TIFF header at 12
        // or 30.
        QByteArray bytes = originals[round % 2];
        const qint64 tiffPos = TiffPosition(round % 2 ? Lead::Jfif16 : Lead::Direct);
        // A number in [0, below); below must be positive.
        auto pick = [&](qint64 below) {
            return qint64(random() % quint64(below));
        };
        // Random numbers into entry fields give far positions and huge counts; random bytes
        // anywhere in the header area break markers and tags.
        for (int i = int(pick(4)); i > 0; --i)
            SetLong(bytes, tiffPos + 10 + 12 * pick(30) + 4 * (1 + pick(2)), quint32(random()));
        // Up to five random bytes among the first 400, which take in the markers, the TIFF header
        // and both directories of either file.
        for (int i = int(pick(6)); i > 0; --i)
            bytes[pick(400)] = char(random());
        // Half the rounds also cut the file at a length from 0 to its full size.
        if (pick(2))
            bytes.truncate(pick(bytes.size() + 1));
        testsupport::WriteBytes(path, bytes);

        TExif exif;
        try {
            exif.ReadFromFile(path);
            ++completed;
        } catch (const EInOutError&) {
            ++failed;
        }
        // Texts stay within the 65535-character bound the tail cases show, however the counts were
        // changed.
        EXPECT_LE(exif.Make().size(), 65535);
        // Any orientation value gets a name, "Unknown" at worst.
        EXPECT_EQ(exif.OrientationDesk().isEmpty(), false);
    }
    // Both outcomes must occur, so the damage reaches the failing path as well as the finishing
    // one.
    EXPECT_GT(failed, 0);
    EXPECT_GT(completed, 0);
}

} // namespace
