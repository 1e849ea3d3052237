/*
 * Checks code page conversion in both directions against a table of cases. It then covers every
 * CP1252 byte, pseudo-random input, texts long enough to outgrow the output buffers, unknown
 * names, the system default, the spellings of UTF-8 and use from several threads at once. Each
 * table case names the direction it checks, because lossy results cannot round-trip: unmappable
 * characters become '?' and invalid UTF-8 becomes U+FFFD.
 */
#include "CodePage.h"

#include "Exceptions.h"

#include <QList>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The text as written, a leading U+FEFF included.
QString U(const char16_t* text) {
    // The length is found at the terminating null, so a case's text cannot contain an embedded
    // U+0000.
    return QStringView(text).toString();
}

// Selects which directions a case checks; a lossy case checks only the direction whose output is
// exact.
enum class Way { Both, ToUnicodeOnly, FromUnicodeOnly };

struct ConversionCase {
    const char* name;
    const char* codePage;
    const char16_t* unicode;
    // A QByteArray built from a plain literal stops at the first zero byte, so the UTF-16LE case
    // gives its length explicitly.
    QByteArray bytes;
    Way way;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.codePage << " " << c.name;
}

// Literals are split after a hex escape that is followed by a hex digit, as in "\x81" "b", because
// the escape would otherwise take in that digit.
const ConversionCase conversionCases[] = {
    {"ascii", "CP1252", u"Hello, world!", "Hello, world!", Way::Both},
    {"empty", "CP1252", u"", "", Way::Both},
    {"euro sign", "CP1252", u"\u20AC", "\x80", Way::Both},
    {"e acute", "CP1252", u"caf\u00E9", "caf\xE9", Way::Both},
    {"curly quotes", "CP1252", u"\u201Cq\u201D", "\x93q\x94", Way::Both},
    {"latin-1 ends", "CP1252", u"\u00A0\u00FF", "\xA0\xFF", Way::Both},
    {"five undefined bytes", "CP1252", u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D", Way::Both},
    {"undefined bytes amid text", "windows-1252", u"a\u0081b\u009Dc",
     "a\x81"
     "b\x9D"
     "c",
     Way::Both},
    {"CJK is unmappable", "CP1252", u"a\u4E2Db", "a?b", Way::FromUnicodeOnly},
    {"other C1 controls are unmappable", "CP1252", u"\u0080\u0085", "??", Way::FromUnicodeOnly},
    {"surrogate pair is one character", "CP1252", u"x\U0001F600y", "x?y", Way::FromUnicodeOnly},
    {"lone surrogate", "CP1252", u"x\xD800y", "x?y", Way::FromUnicodeOnly},
    {"lone surrogate at end", "CP1252", u"x\xDBFF", "x?", Way::FromUnicodeOnly},
    {"two bytes", "UTF-8", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", Way::Both},
    {"four bytes", "utf8", u"\U0001F600", "\xF0\x9F\x98\x80", Way::Both},
    {"leading byte-order mark is a character", "UTF-8", u"\uFEFFa",
     "\xEF\xBB\xBF"
     "a",
     Way::Both},
    {"invalid bytes", "UTF-8", u"a\uFFFD\uFFFD(b", "a\xFF\xC3(b", Way::ToUnicodeOnly},
    {"encoded surrogate", "UTF-8", u"\uFFFD\uFFFD\uFFFDz", "\xED\xA0\x80z", Way::ToUnicodeOnly},
    {"overlong slash", "UTF-8", u"\uFFFD\uFFFD", "\xC0\xAF", Way::ToUnicodeOnly},
    {"sequence cut off at the end", "UTF-8", u"a\uFFFD\uFFFD", "a\xE2\x82", Way::ToUnicodeOnly},
    {"lone surrogate", "UTF-8", u"x\xD800y", "x?y", Way::FromUnicodeOnly},
    {"double-byte character", "CP932", u"\u65E5\u672C", "\x93\xFA\x96\x7B", Way::Both},
    {"unmappable", "CP932", u"\u65E5\u00E9", "\x93\xFA?", Way::FromUnicodeOnly},
    {"lead byte cut off at the end", "CP932", u"\u65E5\uFFFD", "\x93\xFA\x82", Way::ToUnicodeOnly},
    {"replacement in a wide code page", "UTF-16LE", u"a\xD800", QByteArray("a\0?\0", 4),
     Way::FromUnicodeOnly},
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, MatchWindowsBehaviour) {
    const ConversionCase& c = GetParam();
    const QString unicode = U(c.unicode);
    if (c.way != Way::ToUnicodeOnly) {
        // Hex dumps are compared so that a failure prints the differing bytes readably.
        EXPECT_EQ(codepage::FromUnicode(unicode, c.codePage).toHex(' '), c.bytes.toHex(' '));
    }
    if (c.way != Way::FromUnicodeOnly) {
        EXPECT_EQ(codepage::ToUnicode(c.bytes, c.codePage), unicode);
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, Conversions, ::testing::ValuesIn(conversionCases));

// All 256 bytes, the five undefined ones included, decode to characters without U+FFFD and encode
// back to the same bytes, so CP1252 loses nothing.
TEST(CodePage, EveryCp1252ByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = codepage::ToUnicode(all, "CP1252");
    ASSERT_EQ(text.size(), 256);
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
    EXPECT_EQ(codepage::FromUnicode(text, "CP1252"), all);
}

// The fixed seed gives the same 100000 bytes on every run. The test asks only that conversion
// yields output and that CP1252 keeps one character per byte.
TEST(CodePage, RandomBytesNeverFailAndLengthsHold) {
    QByteArray junk;
    quint32 seed = 12345;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += char(seed >> 24);
    }
    for (const char* cp : {"UTF-8", "CP1252", "CP932"}) {
        const QString text = codepage::ToUnicode(junk, cp);
        EXPECT_FALSE(text.isEmpty()) << cp;
        EXPECT_FALSE(codepage::FromUnicode(text, cp).isEmpty()) << cp;
    }
    // Single-byte: exactly one character per byte, whatever the byte.
    EXPECT_EQ(codepage::ToUnicode(junk, "CP1252").size(), junk.size());
}

TEST(CodePage, LongTextsGrowTheBuffersAndRoundTrip) {
    // Two bytes each in CP932, so the output outgrows its first guess.
    const QString japanese = U(u"\u65E5\u672C\u8A9E\u6F22\u5B57").repeated(40000);
    const QByteArray cp932 = codepage::FromUnicode(japanese, "CP932");
    // Each of these five kanji takes two bytes in CP932, so 5 × 40000 = 200000 characters become
    // 400000 bytes.
    EXPECT_EQ(cp932.size(), 2 * japanese.size());
    EXPECT_EQ(codepage::ToUnicode(cp932, "CP932"), japanese);

    // The emoji is a surrogate pair of two QChars, so the UTF-8 output mixes sequences of one to
    // four bytes.
    const QString mixed = U(u"abc\u00E9\u20AC\U0001F600").repeated(100000);
    EXPECT_EQ(codepage::ToUnicode(codepage::FromUnicode(mixed, "UTF-8"), "UTF-8"), mixed);
    // U+0081 survives because CP1252's undefined bytes map to the C1 characters with the same
    // numbers, as the table shows.
    const QString latin = U(u"abc\u00E9\u20AC\u0081").repeated(100000);
    EXPECT_EQ(codepage::ToUnicode(codepage::FromUnicode(latin, "CP1252"), "CP1252"), latin);
}

// An unknown name raises EConvertError in both directions instead of returning empty or replaced
// text.
TEST(CodePage, UnknownCodePageRaises) {
    EXPECT_THROW(codepage::FromUnicode(QStringLiteral("x"), "NO-SUCH-CODEPAGE"), EConvertError);
    EXPECT_THROW(codepage::ToUnicode("x", "NO-SUCH-CODEPAGE"), EConvertError);
}

// Leaving out the name must behave the same as passing SystemCodePage(), in both conversions and
// for IsUtf8.
TEST(CodePage, EmptyNameMeansTheSystemCodePage) {
    const QByteArray system = codepage::SystemCodePage();
    ASSERT_FALSE(system.isEmpty());
    const QString text = U(u"caf\u00E9 \u20AC");
    EXPECT_EQ(codepage::FromUnicode(text), codepage::FromUnicode(text, system));
    EXPECT_EQ(codepage::ToUnicode(codepage::FromUnicode(text)),
              codepage::ToUnicode(codepage::FromUnicode(text), system));
    EXPECT_EQ(codepage::IsUtf8({}), codepage::IsUtf8(system));
}

// Differences of case, an underscore or a missing hyphen, and surrounding spaces still name UTF-8;
// other encodings, UTF-16LE included, do not.
TEST(CodePage, IsUtf8KnowsTheSpellings) {
    for (const char* name : {"UTF-8", "utf-8", "UTF8", "utf_8", " UTF-8 "})
        EXPECT_TRUE(codepage::IsUtf8(name)) << name;
    for (const char* name : {"CP1252", "UTF-16LE", "ISO-8859-1"})
        EXPECT_FALSE(codepage::IsUtf8(name)) << name;
}

// Eight threads convert 300 times each. Every thread counts failures in its own slot, and the
// slots are read only after join.
TEST(CodePage, ThreadsConvertAtTheSameTime) {
    const QString text = U(u"Gr\u00FC\u00DFe \u20AC \u0081 \u4E2D").repeated(50);
    const QByteArray expected = codepage::FromUnicode(text, "CP1252");
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const QByteArray bytes = codepage::FromUnicode(text, "CP1252");
                if (bytes != expected ||
                    codepage::ToUnicode(bytes, "CP1252") != codepage::ToUnicode(expected, "CP1252"))
                    ++failures[size_t(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
}

} // namespace
