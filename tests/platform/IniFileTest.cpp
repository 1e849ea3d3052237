/*
 * Exercises TIniFile against real files in a temporary folder: tests lay down bytes with
 * testsupport, open a TIniFile, then compare its reads, the exact bytes on disk, and a Dump of
 * what a fresh object reads. Parameter tables drive value parsing, edits and name checks. Fixed
 * tests cover broken files, writes that fail under a file-size limit, files too large to read, and
 * several objects or outside writers sharing one file. Edits are expected to change only the lines
 * they must, keeping line breaks, encoding marks and undecodable bytes as they were.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

// Bytes of a literal, embedded NULs included.
template <size_t N> QByteArray B(const char (&text)[N]) {
    // N - 1 drops the literal's terminating NUL while keeping any inner ones, so B("a\x00b") gives
    // three bytes, where a const char* constructor would stop at the first NUL.
    return QByteArray(text, qsizetype(N - 1));
}

// Read unit by unit through memcpy: the toolchain may merge an empty u"" literal into the tail of a
// byte string, at an odd address where Qt's vectorised length count faults.
QString U(const char16_t* text) {
    QString result;
    // Stops at the first zero unit. Characters outside the basic plane are already two units in a
    // char16_t literal and are appended one unit at a time, so they arrive as a valid surrogate
    // pair.
    for (const char* at = reinterpret_cast<const char*>(text);; at += sizeof(char16_t)) {
        char16_t unit;
        std::memcpy(&unit, at, sizeof unit);
        if (unit == 0)
            return result;
        result += QChar(unit);
    }
}

// Sets the file's times to a fixed moment an hour ago, so that the INI object may trust its copy.
void AgeFile(const QString& path, time_t when = time(nullptr) - 3600) {
    // Access and modification time both get the same moment. The default argument is evaluated at
    // each call, so "an hour ago" is counted from when the helper runs.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Everything a reader can see, to compare an object's memory with what a fresh object reads from disk.
QString Dump(const TIniFile& ini) {
    // Sections come in file order, keys through ReadSection, and values through ReadString with
    // "<missing>", so a key that is listed but cannot be read shows up in the comparison.
    QString dump;
    for (const QString& section : ini.ReadSections()) {
        dump += "[" + section + "]\n";
        for (const QString& key : ini.ReadSection(section))
            dump += key + "=" + ini.ReadString(section, key, "<missing>") + "\n";
    }
    return dump;
}

class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name = "conf.ini") const { return dir.path() + "/" + name; }
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

// ---- reading values ----

struct ValueCase {
    const char* name;
    QByteArray value; // the text after "k="
    QString string;
    // A nullopt field means the reader must fall back to its default; the test asks with two
    // different defaults so that a parsed value which happens to equal one of them cannot pass.
    std::optional<int> integer;  // nullopt: the default
    std::optional<qint64> int64; // nullopt: the default
    std::optional<bool> boolean; // nullopt: the default
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// ReadBool follows the integer reading, nonzero true and zero false, and an unparsable value gives
// the default. "above int" is a valid int64 but not an int, and strings lose only their
// surrounding blanks.
const ValueCase valueCases[] = {
    {"plain", "42", "42", 42, 42, true},
    {"blanks around", " \t 42 \t", "42", 42, 42, true},
    {"negative", "-5", "-5", -5, -5, true},
    {"plus sign", "+3", "+3", 3, 3, true},
    {"zero", "0", "0", 0, 0, false},
    {"leading zeros", "007", "007", 7, 7, true},
    {"hexadecimal", "0x10", "0x10", {}, {}, {}},
    {"Pascal hexadecimal", "$10", "$10", {}, {}, {}},
    {"trailing text", "12px", "12px", {}, {}, {}},
    {"inner blank", "1 2", "1 2", {}, {}, {}},
    {"sign only", "-", "-", {}, {}, {}},
    {"word", "true", "true", {}, {}, {}},
    {"empty", "", "", {}, {}, {}},
    {"blanks only", "   ", "", {}, {}, {}},
    {"above int", "2147483648", "2147483648", {}, 2147483648LL, true},
    {"int minimum", "-2147483648", "-2147483648", std::numeric_limits<int>::min(), -2147483648LL, true},
    {"above int64", "9223372036854775808", "9223372036854775808", {}, {}, {}},
    {"int64 minimum", "-9223372036854775808", "-9223372036854775808", {}, int64Min, true},
    {"full-width digits", "\xEF\xBC\x91\xEF\xBC\x92", U(u"\uFF11\uFF12"), {}, {}, {}},
    {"quotes kept", "\"q\"", "\"q\"", {}, {}, {}},
    {"equals in value", "a=b c", "a=b c", {}, {}, {}},
    {"inner blanks kept", "C:/My  Pictures/ ", "C:/My  Pictures/", {}, {}, {}},
};

class ReadValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadValues, WholeDecimalIntegersOrTheDefault) {
    const ValueCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/conf.ini";
    // Lines end in CR LF, so the test also checks that the carriage return is not taken as part of
    // the value.
    testsupport::WriteBytes(path, "[S]\r\nk=" + c.value + "\r\n");
    const TIniFile ini(path);

    EXPECT_EQ(ini.ReadString("S", "k", "<default>"), c.string);
    // Run with two different defaults, 99 and -99, for the same reason as the nullopt fields.
    EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.integer.value_or(99));
    EXPECT_EQ(ini.ReadInteger("S", "k", -99), c.integer.value_or(-99));
    EXPECT_EQ(ini.ReadInt64("S", "k", -1), c.int64.value_or(-1));
    EXPECT_EQ(ini.ReadBool("S", "k", false), c.boolean.value_or(false));
    EXPECT_EQ(ini.ReadBool("S", "k", true), c.boolean.value_or(true));
    // A key with an empty or unparsable value still exists; only the typed reads fall back.
    EXPECT_TRUE(ini.ValueExists("S", "k"));
}

INSTANTIATE_TEST_SUITE_P(Values, ReadValues, ::testing::ValuesIn(valueCases));

// Section and key names match without regard to case, including non-ASCII letters, and surrounding
// blanks are dropped, as " basic " shows. Sections keep their file order, 30 before 10 before 20,
// rather than being sorted.
TEST_F(IniFileTest, NamesIgnoreCaseAndFileOrderIsKept) {
    testsupport::WriteBytes(Path(), "[Basic]\r\nFadeValue=50\r\n[30]\r\nz=1\r\nA=2\r\nm=3\r\n[10]\r\n"
                                    "[20]\r\nk=v\r\n[\xC3\x84rger]\r\n\xC3\xBC"
                                    "ber=1\r\n");
    const TIniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Basic", "30", "10", "20", U(u"\u00C4rger")}));
    EXPECT_EQ(ini.ReadSection("30"), QStringList({"z", "A", "m"}));
    EXPECT_EQ(ini.ReadInteger("BASIC", "fadevalue", 0), 50);
    EXPECT_EQ(ini.ReadInteger(" basic ", " FadeValue", 0), 50);
    EXPECT_EQ(ini.ReadString(U(u"\u00E4RGER"), U(u"\u00DCBER"), ""), "1");
    // A header with no keys under it still counts as a section; "k" belongs to [20], so [10] does
    // not have it.
    EXPECT_TRUE(ini.SectionExists("10")); // a header without keys
    EXPECT_FALSE(ini.SectionExists("40"));
    EXPECT_TRUE(ini.ValueExists("30", "a"));
    EXPECT_FALSE(ini.ValueExists("10", "k"));
    EXPECT_EQ(ini.ReadSection("40"), QStringList());
    EXPECT_EQ(ini.ReadString("40", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Basic", "missing", "dflt"), "dflt");
}

// A missing file behaves as an empty one: reads return their defaults, FileName keeps the given
// path, and reading never creates the file.
TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreated) {
    const TIniFile ini(Path("list.ini"));
    EXPECT_EQ(ini.FileName(), Path("list.ini"));
    EXPECT_EQ(ini.ReadSections(), QStringList());
    EXPECT_EQ(ini.ReadInteger("1", "Top", 20), 20);
    EXPECT_TRUE(ini.ReadBool("1", "CaptionVisible", true));
    EXPECT_FALSE(ini.SectionExists("1"));
    EXPECT_FALSE(QFileInfo::exists(Path("list.ini")));
}

// ---- writing ----

struct WriteCase {
    const char* name;
    // A nullopt before means no file is laid down; a nullopt after means the file must not exist
    // once the change has run.
    std::optional<QByteArray> before; // nullopt: no file
    std::function<void(TIniFile&)> change;
    std::optional<QByteArray> after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// Writes each UTF-16 unit low byte first with no mark; the cases that need a mark put its two
// bytes in front themselves.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Each row gives the file bytes before, the change, and the exact bytes expected after. New keys
// go after the section's last key, ahead of the blank lines and comments that lead into the next
// section. A new section follows one blank line. Breaks follow the file's own style. Erasing or
// deleting takes every case-insensitive duplicate with it. Rewriting a key drops the spaces around
// its "=".
const WriteCase writeCases[] = {
    {"existing key changes in place",
     B("; settings\r\n[Basic]\r\nFadeValue = 100\r\nWinLoad=0\r\n\r\n[PlayControl]\r\nShowMode=2\r\n"),
     [](TIniFile& ini) { ini.WriteInteger("basic", "fadevalue", 50); },
     B("; settings\r\n[Basic]\r\nFadeValue=50\r\nWinLoad=0\r\n\r\n[PlayControl]\r\nShowMode=2\r\n")},
    {"new key after the section's last key", B("[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"),
     [](TIniFile& ini) { ini.WriteString("a", "z", "3"); },
     B("[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n")},
    {"new key under a bare header at the end", B("[A]"),
     [](TIniFile& ini) { ini.WriteString("A", "k", "v"); }, B("[A]\r\nk=v\r\n")},
    {"new section after a blank line", B("[A]\r\nx=1"), [](TIniFile& ini) { ini.WriteString("B", "k", "v"); },
     B("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n")},
    {"new section after an existing blank line", B("[A]\r\nx=1\r\n\r\n"),
     [](TIniFile& ini) { ini.WriteString("B", "k", "v"); }, B("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n")},
    {"new file", std::nullopt,
     [](TIniFile& ini) {
         ini.WriteString("S", "k", "v");
         // Booleans are written as 1 and 0, and the second section is set off from the first by
         // one blank line.
         ini.WriteBool("S", "On", true);
         ini.WriteBool("S", "Off", false);
         ini.WriteInt64("T", "Big", 5000000000LL);
     },
     B("[S]\r\nk=v\r\nOn=1\r\nOff=0\r\n\r\n[T]\r\nBig=5000000000\r\n")},
    {"LF file gets LF lines", B("[A]\nx=1\n"),
     [](TIniFile& ini) {
         ini.WriteString("B", "k", "v");
         ini.WriteString("A", "y", "2");
     },
     B("[A]\nx=1\ny=2\n\n[B]\nk=v\n")},
    {"erase a middle section with its comments",
     B("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n; note\r\n\r\n[C]\r\nc=3\r\n"),
     [](TIniFile& ini) { ini.EraseSection("b"); }, B("[A]\r\na=1\r\n\r\n[C]\r\nc=3\r\n")},
    {"erase a duplicated section", B("[A]\r\na=1\r\n[B]\r\nb=2\r\n[a]\r\na=9\r\n"),
     [](TIniFile& ini) { ini.EraseSection("A"); }, B("[B]\r\nb=2\r\n")},
    {"delete a key with its duplicates", B("[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nk=4\r\n[a]\r\nk=5\r\n"),
     [](TIniFile& ini) { ini.DeleteKey("a", "k"); }, B("[A]\r\nj=2\r\n[B]\r\nk=4\r\n[a]\r\n")},
    {"delete the last key of a file without final break", B("[A]\r\nj=2\r\nk=1"),
     [](TIniFile& ini) { ini.DeleteKey("A", "K"); }, B("[A]\r\nj=2\r\n")},
    {"a duplicated key changes where it is read", B("[A]\r\nk=1\r\nk=2\r\n"),
     [](TIniFile& ini) { ini.WriteString("A", "K", "5"); }, B("[A]\r\nk=5\r\nk=2\r\n")},
    {"changed values read back as a fresh read sees them", B("[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=3\r\n"),
     [](TIniFile& ini) {
         ini.WriteString("A", "k", "  7  ");
         ini.WriteString("a", "J", "8");
         ini.WriteString("B", "k", "9");
         // Reading gives "7" from the stored "  7  " once the blanks are trimmed, so this write
         // equals the current value and changes nothing; the file keeps "k=  7  ".
         ini.WriteString("A", "k", "7");
     },
     B("[A]\r\nk=  7  \r\nj=8\r\n[B]\r\nk=9\r\n")},
    {"an equal value writes nothing", B("[A]\r\n  k =  v  \r\n"),
     [](TIniFile& ini) { ini.WriteString("A", "k", "v"); }, B("[A]\r\n  k =  v  \r\n")},
    {"erasing or deleting what is not there writes nothing", std::nullopt,
     [](TIniFile& ini) {
         // Neither call finds anything to remove, so no file may be created.
         ini.EraseSection("Q");
         ini.DeleteKey("Q", "k");
     },
     std::nullopt},
    {"header spelling and spacing kept", B("[ Window ]\r\nk=1\r\n"),
     [](TIniFile& ini) { ini.WriteString("window", "k", "2"); }, B("[ Window ]\r\nk=2\r\n")},
    {"keys before the first section stay", B("orphan=1\r\n[A]\r\n"),
     [](TIniFile& ini) { ini.WriteString("A", "k", "v"); }, B("orphan=1\r\n[A]\r\nk=v\r\n")},
    {"undecodable lines kept byte for byte", B("[A]\r\n\xFF\xFE\x00junk\r\nk=\xC3(\r\n[B]\r\nb=1\r\n"),
     [](TIniFile& ini) { ini.WriteString("B", "b", "2"); },
     B("[A]\r\n\xFF\xFE\x00junk\r\nk=\xC3(\r\n[B]\r\nb=2\r\n")},
    {"UTF-16 file keeps its encoding and mark", "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=\u00E9\r\n")),
     [](TIniFile& ini) { ini.WriteString("A", "y", U(u"\u20AC\U0001F600")); },
     "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=\u00E9\r\ny=\u20AC\U0001F600\r\n"))},
    {"UTF-16 file of odd length keeps its last byte at the end",
     "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=1")) + "\x7F", [](TIniFile& ini) { ini.WriteString("A", "y", "2"); },
     "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=1\r\ny=2\r\n")) + "\x7F"},
    {"UTF-8 mark kept", B("\xEF\xBB\xBF[A]\r\nx=1\r\n"),
     [](TIniFile& ini) { ini.WriteString("A", "x", "2"); }, B("\xEF\xBB\xBF[A]\r\nx=2\r\n")},
};

class WriteFiles : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFiles, ChangeOnlyWhatTheyMust) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.ini";
    if (c.before)
        testsupport::WriteBytes(path, *c.before);
    TIniFile ini(path);
    // The change runs on the object that was opened before the file's bytes were checked, so each
    // write must reach the disk at once.
    c.change(ini);
    if (c.after)
        EXPECT_EQ(testsupport::ReadBytes(path), *c.after);
    else
        EXPECT_FALSE(QFileInfo::exists(path));
    // The object's own view after its writes must match what a new object reads from the same
    // path.
    EXPECT_EQ(Dump(ini), Dump(TIniFile(path))); // memory and disk agree
    // Counting hidden files as well shows that no temporary file is left beside list.ini.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.after ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, WriteFiles, ::testing::ValuesIn(writeCases));

TEST_F(IniFileTest, WrittenValuesReadBackAndUseTheSystemCodePage) {
    TIniFile ini(Path());
    const QString caption = U(u"Gr\u00FC\u00DFe \u20AC \u4E2D");
    // Text is stored in the system code page through codepage::FromUnicode, integers in decimal
    // and true as 1, and a new file gets CR LF breaks.
    ini.WriteString("12345", "Caption", caption);
    ini.WriteString("12345", "ImageFrame", "/home/ann/Frames/Glass Green");
    ini.WriteInteger("12345", "FrameColor", -16777201);
    ini.WriteBool("12345", "StayOnTop", true);
    EXPECT_EQ(testsupport::ReadBytes(Path()),
              "[12345]\r\nCaption=" + codepage::FromUnicode(caption) +
                  "\r\nImageFrame=/home/ann/Frames/Glass Green\r\nFrameColor=-16777201\r\nStayOnTop=1\r\n");
    const TIniFile fresh(Path());
    EXPECT_EQ(fresh.ReadString("12345", "caption", ""), caption);
    EXPECT_EQ(fresh.ReadInteger("12345", "FrameColor", 0), -16777201);
    EXPECT_TRUE(fresh.ReadBool("12345", "StayOnTop", false));
    // Keys keep the order in which they were written.
    EXPECT_EQ(fresh.ReadSection("12345"), QStringList({"Caption", "ImageFrame", "FrameColor", "StayOnTop"}));
}

// ---- broken files ----

TEST_F(IniFileTest, BrokenFileIsReadAsFarAsItMakesSenseAndKeptOnWrite) {
    // The reading rules shown: lines before the first header and lines without "=" are ignored,
    // the first of duplicated keys wins, a key with no name is not listed, and a duplicated
    // section is not read at all. An empty header "[]" is not a section, while an unclosed
    // "[Unclosed" still names one.
    const QByteArray big(1 << 20, 'x');
    const QByteArray before =
        B("\x00\x01\xFF binary junk\r\n") + "orphan=before sections\r\n" +
        "[Good]\r\nline without equals sign\r\nkey=first\r\nKEY=second\r\n=no name\r\n" +
        "[Big]\r\nbig=" + big + "\r\n" + QByteArray(1 << 20, 'y') + "\r\nafter=1\r\n" +
        "[good]\r\nkey=from duplicate section\r\nextra=only in duplicate\r\n" +
        "[]\r\nhidden=1\r\n[Unclosed\r\nu=1\r\n\xC3\x28\xFF=\xFE\r\n" + "[Last]\r\nk=\xFF\xFEv";
    testsupport::WriteBytes(Path(), before);
    TIniFile ini(Path());

    EXPECT_EQ(ini.ReadSections(), QStringList({"Good", "Big", "Unclosed", "Last"}));
    EXPECT_EQ(ini.ReadString("good", "key", ""), "first");
    EXPECT_EQ(ini.ReadSection("GOOD"), QStringList({"key"}));
    EXPECT_FALSE(ini.ValueExists("good", "extra"));
    EXPECT_EQ(ini.ReadString("Big", "big", "").size(), big.size());
    EXPECT_EQ(ini.ReadInteger("Big", "after", 0), 1);
    EXPECT_EQ(ini.ReadString("Unclosed", "u", ""), "1");
    // Two keys under [Unclosed]: u and the line whose key bytes cannot be decoded.
    EXPECT_EQ(ini.ReadSection("Unclosed").size(), 2);
    EXPECT_EQ(ini.ReadString("", "hidden", "dflt"), "dflt");
    EXPECT_TRUE(ini.ReadString("Last", "k", "").endsWith("v"));

    ini.WriteString("Good", "key", "changed");
    QByteArray expected = before;
    // Only that one line changes; the junk, the 1 MiB lines and the duplicates stay byte for byte.
    expected.replace("key=first", "key=changed");
    EXPECT_EQ(testsupport::ReadBytes(Path()), expected);

    ini.WriteString("New", "k", "v");
    // The file ended without a break, so the writer first ends the last line, then adds the blank
    // line and the new section.
    expected += "\r\n\r\n[New]\r\nk=v\r\n";
    EXPECT_EQ(testsupport::ReadBytes(Path()), expected);

    // Erasing removes both [Good] and the duplicate [good] with their lines, while the [Big]
    // section between them stays.
    ini.EraseSection("GOOD");
    EXPECT_FALSE(ini.SectionExists("Good"));
    const QByteArray after = testsupport::ReadBytes(Path());
    EXPECT_TRUE(
        after.startsWith(B("\x00\x01\xFF binary junk\r\norphan=before sections\r\n[Big]\r\nbig=xxx")));
    EXPECT_FALSE(after.contains("duplicate"));
    EXPECT_TRUE(after.contains(
        B("[]\r\nhidden=1\r\n[Unclosed\r\nu=1\r\n\xC3\x28\xFF=\xFE\r\n[Last]\r\nk=\xFF\xFEv\r\n")));
    EXPECT_EQ(Dump(ini), Dump(TIniFile(Path())));
}

// ---- failures ----

TEST_F(IniFileTest, FailedWriteLeavesFileAndObjectAsTheyWere) {
    const QByteArray before = "[A]\r\nk=old\r\n\r\n[B]\r\nx=1\r\n";
    testsupport::WriteBytes(Path(), before);
    // The file is aged so that the object answers from its memory, where a change kept after a
    // failed write would show.
    AgeFile(Path()); // so the object answers from memory and a wrongly kept change would show
    TIniFile ini(Path());
    ASSERT_EQ(ini.ReadString("A", "k", ""), "old");
    {
        // The writes below are expected to fail while limit is in scope; it ends at the closing
        // brace.
        FileSizeLimit limit(8);
        // One of each kind of write: changing a key, adding a section, erasing a section and
        // deleting a key.
        const std::function<void()> writes[] = {
            [&] { ini.WriteString("A", "k", "new"); },
            [&] { ini.WriteString("C", "y", "2"); },
            [&] { ini.EraseSection("B"); },
            [&] { ini.DeleteKey("A", "k"); },
        };
        for (const auto& write : writes) {
            try {
                write();
                ADD_FAILURE() << "the write should have failed";
            } catch (const EIniFileException& e) {
                EXPECT_TRUE(e.Message().contains(Path())) << e.what();
            }
        }
    }
    // After every failure the file, the folder and the object's view are all unchanged.
    EXPECT_EQ(testsupport::ReadBytes(Path()), before);
    EXPECT_EQ(Entries(), QStringList{"conf.ini"});
    EXPECT_EQ(ini.ReadString("A", "k", ""), "old");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
    EXPECT_FALSE(ini.ValueExists("C", "y"));

    // With the limit gone, a write succeeds again, so a failure leaves the object fit for use.
    ini.WriteString("A", "k", "new"); // and with room again it works
    EXPECT_EQ(TIniFile(Path()).ReadString("A", "k", ""), "new");
}

TEST_F(IniFileTest, PathsThatCannotHoldAFileRaiseOnWrite) {
    testsupport::WriteBytes(Path("plain"), "a plain file");
    QDir(dir.path()).mkdir("folder.ini");
    // A folder where the file should be, a path below a plain file, and a path below a missing
    // folder.
    for (const QString& path :
         {Path("folder.ini"), Path("plain") + "/conf.ini", Path("missing") + "/conf.ini"}) {
        TIniFile ini(path);
        // Reads before and after the failed write give the default, so the failed write leaves no
        // value behind in memory.
        EXPECT_EQ(ini.ReadInteger("A", "k", 3), 3);
        EXPECT_EQ(ini.ReadSections(), QStringList());
        try {
            ini.WriteInteger("A", "k", 4);
            ADD_FAILURE() << path.toStdString() << " should not be writable";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
        EXPECT_EQ(ini.ReadInteger("A", "k", 3), 3);
    }
    EXPECT_TRUE(QFileInfo(Path("folder.ini")).isDir());
    EXPECT_EQ(testsupport::ReadBytes(Path("plain")), QByteArray("a plain file"));
}

TEST_F(IniFileTest, FileLargerThanAnySettingsFileReadsEmptyAndIsNeverWrittenOver) {
    // A real section heads the file; the rest is a sparse gigabyte, so the size alone must refuse it.
    const QByteArray head = "[12345]\r\nLeft=10\r\n";
    testsupport::WriteBytes(Path(), head);
    {
        QFile file(Path());
        // The resize extends the file sparsely to 1 GiB past its real head.
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(), QStringList());
    EXPECT_EQ(ini.ReadInteger("12345", "Left", 3), 3);
    const std::function<void()> writes[] = {
        [&] { ini.WriteInteger("12345", "Left", 4); },
        [&] { ini.WriteString("67890", "Top", "5"); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "the file was written over";
        } catch (const EIniFileException& e) {
            EXPECT_TRUE(e.Message().contains(Path())) << e.what();
            // The error names the path and says why: the file is too large.
            EXPECT_TRUE(e.Message().contains("too large")) << e.what();
        }
    }
    EXPECT_EQ(QFileInfo(Path()).size(), qint64(1) << 30);
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The head is still in place, so the file was not replaced.
    EXPECT_EQ(file.read(head.size()), head);
    file.close();
    EXPECT_EQ(Entries(), QStringList{"conf.ini"});

    // Back within the bound it is read again.
    ASSERT_TRUE(file.resize(TIniFile::MaxFileSize));
    EXPECT_EQ(ini.ReadInteger("12345", "Left", 3), 10);
}

struct BadNameCase {
    const char* name;
    // Names and values are given as char16_t text and turned into QString through U.
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
};

void PrintTo(const BadNameCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row holds a name or value that would make the written line read back differently: an empty
// or blank name, a bracket, an "=", a leading "[" or ";", or a line break that could start a line
// of its own, as the injected [B] would.
const BadNameCase badNames[] = {
    {"empty section", u"", u"k", u"v"},
    {"blank section", u"  ", u"k", u"v"},
    {"bracket in section", u"a]b", u"k", u"v"},
    {"line break in section", u"a\nb", u"k", u"v"},
    {"empty key", u"A", u"", u"v"},
    {"equals in key", u"A", u"k=x", u"v"},
    {"key that reads as a header", u"A", u"[k", u"v"},
    {"key that reads as a comment", u"A", u";k", u"v"},
    {"line break in key", u"A", u"k\r", u"v"},
    {"line feed in value", u"A", u"k", u"one\n[B]\nx=injected"},
    {"carriage return in value", u"A", u"k", u"one\rtwo"},
};

class BadNames : public ::testing::TestWithParam<BadNameCase> {};

TEST_P(BadNames, RaiseAndWriteNothing) {
    const BadNameCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/conf.ini";
    const QByteArray before = "[A]\r\nk=old\r\n";
    testsupport::WriteBytes(path, before);
    TIniFile ini(path);
    // The write must raise before touching the file, and the object's view must stay as it was.
    EXPECT_THROW(ini.WriteString(U(c.section), U(c.key), U(c.value)), EIniFileException);
    EXPECT_EQ(testsupport::ReadBytes(path), before);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "old");
    EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
}

INSTANTIATE_TEST_SUITE_P(Names, BadNames, ::testing::ValuesIn(badNames));

// ---- several objects, several writers ----

TEST_F(IniFileTest, OddLengthUtf16FileTakesEachKeyOnce) {
    // A single byte after the UTF-16 text leaves the file with an odd length.
    testsupport::WriteBytes(Path(), "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=1\r\n")) + B("\x00"));
    // Three passes with a new object each time: the first writes both keys, and the later two find
    // equal values, so the keys are not added twice.
    for (int pass = 0; pass < 3; ++pass) {
        TIniFile ini(Path());
        ini.WriteString("A", "k", "v");
        ini.WriteString("B", "k", "w");
        EXPECT_EQ(TIniFile(Path()).ReadString("A", "k", ""), "v");
        EXPECT_EQ(TIniFile(Path()).ReadString("B", "k", ""), "w");
        EXPECT_EQ(TIniFile(Path()).ReadString("A", "x", ""), "1");
    }
    EXPECT_EQ(testsupport::ReadBytes(Path()),
              "\xFF\xFE" + Utf16Le(U(u"[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\nk=w\r\n")) + B("\x00"));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
    TIniFile a(Path("list.ini"));
    TIniFile b(Path("list.ini"));
    EXPECT_EQ(b.ReadSections(), QStringList());

    a.WriteInteger("100", "Top", 10);
    EXPECT_EQ(b.ReadInteger("100", "Top", 0), 10);
    b.WriteInteger("100", "Left", 20);
    b.WriteInteger("200", "Top", 30);
    EXPECT_EQ(a.ReadInteger("100", "Left", 0), 20);
    // a's write is laid over the current file, so b's keys Left and [200] survive rather than
    // being lost to a's older copy.
    a.WriteInteger("100", "Top", 11); // keeps b's keys
    EXPECT_EQ(a.ReadSections(), QStringList({"100", "200"}));
    b.EraseSection("100");
    EXPECT_EQ(a.ReadSections(), QStringList({"200"}));
    EXPECT_FALSE(a.ValueExists("100", "Top"));
    // Erasing [100] leaves [200] at the top with no blank line before it.
    EXPECT_EQ(testsupport::ReadBytes(Path("list.ini")), QByteArray("[200]\r\nTop=30\r\n"));
}

// Covers three outside changes: a rewrite that keeps the same size and modification time, a
// replacement by rename, and removal. The object sees each of them, so its check for changes does
// not rest on size and time alone.
TEST_F(IniFileTest, ChangesByOthersAreSeenEvenWithSameSizeAndTime) {
    const time_t when = time(nullptr) - 3600;
    testsupport::WriteBytes(Path(), "[A]\r\nk=1\r\n");
    AgeFile(Path(), when);
    const TIniFile ini(Path());
    ASSERT_EQ(ini.ReadInteger("A", "k", 0), 1);

    // Rewritten in place: same size, same modification time.
    testsupport::WriteBytes(Path(), "[A]\r\nk=2\r\n");
    AgeFile(Path(), when);
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 2);

    // Replaced by another file of the same size and time.
    testsupport::WriteBytes(Path("other.ini"), "[A]\r\nk=3\r\n");
    AgeFile(Path("other.ini"), when);
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QFile::rename(Path("other.ini"), Path()));
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 3);

    ASSERT_TRUE(QFile::remove(Path()));
    // Once the file is removed, reads fall back to their defaults and no sections remain.
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 0);
    EXPECT_EQ(ini.ReadSections(), QStringList());
}

} // namespace
