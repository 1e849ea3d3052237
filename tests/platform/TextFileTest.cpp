/*
 * Checks that text files are read, decoded, encoded, written and split into lines as expected,
 * using tables of cases. Each read case is written to a temporary file and read back with
 * ReadTextFile. The same bytes then go through DecodeText, which also reports the mark it found.
 * ByteOrderMark plus EncodeText must then give the original bytes again. Write cases overwrite a
 * longer file, and faithful cases check that EncodeTextFaithfully chooses bytes that DecodeText
 * turns back into the same text. The PrintTo overloads give each case a readable name in gtest
 * output.
 */
#include "TextFile.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text as written, a leading U+FEFF included.
QString U(const char16_t* text) {
    // QStringView built from a pointer runs up to the first zero char16_t, so the literal's
    // terminator ends the text.
    return QStringView(text).toString();
}

// One read scenario: the raw file bytes, the code page used when the bytes carry no mark, the
// expected text, the encoding DecodeText should report, and the lines SplitLines should give.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    const char* codePage;
    const char16_t* text;
    TextEncoding encoding;
    QStringList lines;
};

// gtest calls this to name a failing case, so the raw bytes are not dumped.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Writes each UTF-16 code unit as two bytes and adds no mark; it stops at the first zero unit. For
// example, U+00E9 gives E9 00 little-endian and 00 E9 big-endian, and a surrogate pair is written
// as two units.
QByteArray Utf16(const char16_t* text, bool bigEndian) {
    QByteArray bytes;
    for (const char16_t* p = text; *p; ++p) {
        const char hi = char(*p >> 8), lo = char(*p & 0xFF);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// In the cut-off case, one odd byte is left after "a" and reads as U+FFFD. The last case shows
// that mark bytes count only at offset zero.
const ReadCase readCases[] = {
    {"UTF-8 mark, CR LF",
     "\xEF\xBB\xBF"
     "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n",
     "CP1252",
     u"caf\u00E9\r\n\u20AC\r\n",
     TextEncoding::Utf8Bom,
     {U(u"caf\u00E9"), U(u"\u20AC")}},
    {"UTF-16 LE mark, CR",
     "\xFF\xFE" + Utf16(u"a\u00E9\rb\U0001F600\r", false),
     "CP1252",
     u"a\u00E9\rb\U0001F600\r",
     TextEncoding::Utf16Le,
     {U(u"a\u00E9"), U(u"b\U0001F600")}},
    {"UTF-16 BE mark, LF",
     "\xFE\xFF" + Utf16(u"\u4E2D\n\nz", true),
     "CP1252",
     u"\u4E2D\n\nz",
     TextEncoding::Utf16Be,
     {U(u"\u4E2D"), "", "z"}},
    {"UTF-16 LE cut off",
     QByteArray("\xFF\xFE"
                "a\0b",
                5),
     "CP1252",
     u"a\uFFFD",
     TextEncoding::Utf16Le,
     {U(u"a\uFFFD")}},
    {"no mark, CP1252, mixed breaks",
     "caf\xE9\r\n\x80\rx\ny",
     "CP1252",
     u"caf\u00E9\r\n\u20AC\rx\ny",
     TextEncoding::CodePage,
     {U(u"caf\u00E9"), U(u"\u20AC"), "x", "y"}},
    {"no mark, UTF-8 code page",
     "caf\xC3\xA9\n",
     "UTF-8",
     u"caf\u00E9\n",
     TextEncoding::CodePage,
     {U(u"caf\u00E9")}},
    {"UTF-8 mark wins over CP1252",
     "\xEF\xBB\xBF\xC3\xA9",
     "CP1252",
     u"\u00E9",
     TextEncoding::Utf8Bom,
     {U(u"\u00E9")}},
    {"mark only", "\xEF\xBB\xBF", "CP1252", u"", TextEncoding::Utf8Bom, {}},
    {"empty file", "", "CP1252", u"", TextEncoding::CodePage, {}},
    {"UTF-8 mark bytes in CP1252 text are not at the start",
     "x\xEF\xBB\xBF",
     "CP1252",
     u"x\u00EF\u00BB\u00BF",
     TextEncoding::CodePage,
     {U(u"x\u00EF\u00BB\u00BF")}},
};

class ReadTextFiles : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTextFiles, DetectTheMarkAndDropIt) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/file.txt";
    testsupport::WriteBytes(path, c.bytes);

    const QString text = ReadTextFile(path, 1 << 20, c.codePage);
    EXPECT_EQ(text, U(c.text));
    EXPECT_EQ(SplitLines(text), c.lines);
    TextEncoding encoding = TextEncoding::CodePage;
    // Decoding the bytes in memory must match reading the file, and the out-parameter must name
    // the mark that was found.
    EXPECT_EQ(DecodeText(c.bytes, c.codePage, &encoding), text);
    EXPECT_EQ(encoding, c.encoding);
    // Encoding back with the mark gives the file again.
    if (!text.contains(QChar(QChar::ReplacementCharacter))) {
        EXPECT_EQ(ByteOrderMark(encoding) + EncodeText(text, encoding, c.codePage), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, ReadTextFiles, ::testing::ValuesIn(readCases));

struct WriteCase {
    const char* name;
    const char16_t* text;
    LineBreak lineBreak;
    const char* codePage;
    QByteArray bytes;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// CR, LF and CR LF each count as one break, but LF followed by CR counts as two. No final break is
// added. In CP1252, a character the code page lacks becomes '?', and neither code page gets a
// mark.
const WriteCase writeCases[] = {
    {"mixed breaks to CR LF", u"a\r\nb\rc\nd", LineBreak::CrLf, "CP1252", "a\r\nb\r\nc\r\nd"},
    {"mixed breaks to LF", u"a\r\nb\rc\nd\r\n", LineBreak::Lf, "CP1252", "a\nb\nc\nd\n"},
    {"LF CR is two breaks", u"a\n\rb", LineBreak::CrLf, "CP1252", "a\r\n\r\nb"},
    {"CR LF CR LF stays two", u"\r\n\r\n", LineBreak::Lf, "CP1252", "\n\n"},
    {"no final break added", u"one line", LineBreak::CrLf, "CP1252", "one line"},
    {"CP1252 without mark", u"\u20AC caf\u00E9 \u4E2D\n", LineBreak::CrLf, "CP1252", "\x80 caf\xE9 ?\r\n"},
    {"UTF-8 without mark", u"\u20AC\n", LineBreak::CrLf, "UTF-8", "\xE2\x82\xAC\r\n"},
    {"empty text", u"", LineBreak::CrLf, "CP1252", ""},
};

class WriteTextFiles : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTextFiles, NormaliseBreaksAndEncodeInTheCodePage) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.txt";
    // The old content is longer than any expected output, so any leftover tail would show up in
    // the byte comparison.
    testsupport::WriteBytes(path, "previous content that is longer than the new one");
    WriteTextFile(path, U(c.text), c.lineBreak, c.codePage);
    // Comparing as hex makes a failure show the bytes that differ.
    EXPECT_EQ(testsupport::ReadBytes(path).toHex(' '), c.bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Texts, WriteTextFiles, ::testing::ValuesIn(writeCases));

TEST(TextFile, DefaultCodePageRoundTrips) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.lst";
    const QString text = U(u"C:\\Bilder\\Gr\u00FC\u00DFe.jpg\r\nhttp://example.com/a.jpg\r\n");
    // With no code page given, writing and reading must use the same default. The non-ASCII
    // letters would expose any mismatch.
    WriteTextFile(path, text, LineBreak::CrLf);
    EXPECT_EQ(ReadTextFile(path, 1 << 20), text);
}

TEST(TextFile, UnreadableFileRaisesWithThePath) {
    QTemporaryDir dir;
    // Covers both a missing file and a folder. Each must raise EInOutError with the path in its
    // message.
    for (const QString& path : {dir.path() + "/missing.txt", dir.path()}) {
        try {
            ReadTextFile(path, 1 << 20);
            // Reached only when ReadTextFile returned instead of throwing.
            ADD_FAILURE() << "reading " << path.toStdString() << " should fail";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
    }
}

TEST(TextFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/script.script";
    testsupport::WriteBytes(path, "unit old;\r\n");
    {
        // The limit lives only in this block, so the read-back below runs after it is gone. The
        // 1000-character write must fail and leave the old 11 bytes as they were.
        FileSizeLimit limit(4);
        EXPECT_THROW(WriteTextFile(path, QString(1000, u'x'), LineBreak::CrLf, "CP1252"), EInOutError);
    }
    EXPECT_EQ(testsupport::ReadBytes(path), QByteArray("unit old;\r\n"));
}

struct FaithfulCase {
    const char* name;
    const char16_t* text;
    const char* codePage;
    QByteArray bytes;
};

void PrintTo(const FaithfulCase& c, std::ostream* os) {
    *os << c.name;
}

// Texts whose plain code-page bytes would read back as something else.
const FaithfulCase faithfulCases[] = {
    {"plain text stays in the code page", u"/p/a.jpg\r\n", "UTF-8", "/p/a.jpg\r\n"},
    {"U+FEFF first in UTF-8", u"\uFEFF/p/a.jpg\r\n", "UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF/p/a.jpg\r\n"},
    {"two U+FEFF first", u"\uFEFF\uFEFFx", "UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx"},
    {"U+FEFF later stays plain", u"a\uFEFF", "UTF-8", "a\xEF\xBB\xBF"},
    {"CP1252 letters that spell the UTF-8 mark", u"\u00EF\u00BB\u00BFx", "CP1252",
     "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFx"},
    {"CP1252 letters that spell a UTF-16 mark", u"\u00FF\u00FEx", "CP1252", "\xEF\xBB\xBF\xC3\xBF\xC3\xBEx"},
    {"a letter CP1252 lacks", u"\u4E2D.jpg", "CP1252", "\xEF\xBB\xBF\xE4\xB8\xAD.jpg"},
    {"a lone surrogate", u"a\xD83D", "UTF-8",
     QByteArray("\xFF\xFE"
                "a\0\x3D\xD8",
                6)},
};

class FaithfulTexts : public ::testing::TestWithParam<FaithfulCase> {};

TEST_P(FaithfulTexts, ReadBackAsTheyWere) {
    const FaithfulCase& c = GetParam();
    // Plain text stays in the code page with no mark. A leading U+FEFF, CP1252 letters that would
    // spell a mark, or a letter CP1252 lacks switch the output to UTF-8 with a mark. For two
    // leading U+FEFF this gives three EF BB BF groups. A lone surrogate, which UTF-8 cannot carry,
    // goes to UTF-16 LE with its mark.
    const QByteArray bytes = EncodeTextFaithfully(U(c.text), c.codePage);
    EXPECT_EQ(bytes.toHex(' '), c.bytes.toHex(' '));
    // Decoding with the same code page must drop whichever mark was added and give back the exact
    // text.
    EXPECT_EQ(DecodeText(bytes, c.codePage), U(c.text));
}

INSTANTIATE_TEST_SUITE_P(Texts, FaithfulTexts, ::testing::ValuesIn(faithfulCases));

struct SplitCase {
    const char* text;
    QStringList lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << QByteArray(c.text).toPercentEncoding().constData() << '"';
}

// A trailing break adds no empty last line, but a lone "\n" gives one empty line. CR followed by
// CR LF counts as two breaks, and spaces are kept.
const SplitCase splitCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a\r\nb\r\n", {"a", "b"}},
    {"a\rb\nc", {"a", "b", "c"}},
    {"\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\n\rb", {"a", "", "b"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {"  spaced  \n", {"  spaced  "}},
};

class SplitLinesTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTable, SplitsAtEveryKindOfBreak) {
    // fromLatin1 is enough because every case is ASCII.
    EXPECT_EQ(SplitLines(QString::fromLatin1(GetParam().text)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitLinesTable, ::testing::ValuesIn(splitCases));

} // namespace
