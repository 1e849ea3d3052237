// Randomly mutated settings files, from fixed seeds: whatever the bytes, reading never fails and a
// write changes what it was asked to and nothing else a reader can see.
#include "Exceptions.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Builds the file text low byte first for each UTF-16 unit, after the FF FE byte order mark. For
// example 'é' (U+00E9) becomes E9 00 and '€' (U+20AC) becomes AC 20. A character outside the basic
// plane is already two QChars, so it comes out as two units.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// These starting texts cover CRLF, LF and bare CR line ends, byte order marks, two sections that
// differ only in case, a line without '=', a value with no key, an unclosed header and a NUL byte.
// The last entry is built with an explicit length so that bytes after the NUL are kept.
const QByteArrayList Seeds = {
    "; Glimmora\r\n[Basic]\r\nFadeValue=100\r\nWinLoad=0\r\n\r\n[PlayControl]\r\nShowMode=2\r\n",
    "[123]\nImageWidth=320\nImageHeight=240\nCaptionFontName=Tahoma\n[456]\nTop=-5\nLeft = 7 \n",
    "\xEF\xBB\xBF[A]\r\nk=\xC3\xA9\r\n[a]\r\nk=dup\r\n[B]\r\nx\r\n=novalue\r\n[C",
    Utf16Le(QStringLiteral("[W]\r\nName=\u00e9\u20ac\r\n[X]\r\nk=v")),
    QByteArray("[Cache]\r\nMaxSize=104857600\r\nEnabled=1\r\n\0\xFF\r[Z]]\rk=1\n", 45),
};

// These are the pieces a mutation can splice in: delimiters, line ends, byte order marks and a
// lone "\xC3" that starts a UTF-8 sequence and never finishes it. The NUL needs QByteArray(1,
// '\0') because a "\0" literal would be read as an empty C string.
const QByteArrayList Fragments = {"[",
                                  "]",
                                  "=",
                                  ";",
                                  "\r\n",
                                  "\r",
                                  "\n",
                                  " ",
                                  "\t",
                                  "\xFF\xFE",
                                  "\xEF\xBB\xBF",
                                  "[A]",
                                  "k=",
                                  QByteArray(1, '\0'),
                                  "\xC3",
                                  "\xFF",
                                  "[]",
                                  "==",
                                  "[123]\r\n"};

// Binds both tables, so each call passes only the generator and the current bytes.
QByteArray Mutate(std::mt19937& rng, const QByteArray& bytes) {
    return testsupport::MutateBytes(rng, bytes, Seeds, Fragments);
}

using Values = std::map<std::pair<QString, QString>, QString>; // (folded section, folded key) -> value

// Keys each value by its case-folded section and key, so "[A]" and "[a]" land on one entry, and
// when a reader lists both, the entry keeps whichever was read last. The "<missing>" default makes
// a key that is listed but cannot be read show up as a value of its own instead of an empty
// string.
Values Everything(const TIniFile& ini) {
    Values values;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            values[{section.toCaseFolded(), key.toCaseFolded()}] = ini.ReadString(section, key, "<missing>");
    return values;
}

// For each seed, a run mutates a file, records what a fresh reader sees, applies one random change
// through a second object, and then requires a third fresh reader to see exactly the expected map.
TEST(IniFuzz, GarbageIsReadAndWritesKeepEveryOtherValue) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.ini";
    const QString names[] = {"A", "a", "123", "Basic", "New", "W", "Z"};
    int runs = 0;
    // Fixed seeds make any failure repeatable. A failure report gives the seed, the run and the
    // input bytes as hex.
    for (unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 rng(seed);
        const auto start = std::chrono::steady_clock::now();
        // Each seed stops after 1500 runs or 1.5 s, whichever comes first. The check at the end
        // makes sure the time limit did not cut the total to almost nothing.
        for (int i = 0;
             i < 1500 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500); ++i) {
            // Picks a seed text, then applies 1 + rng() % 3 mutations, which is 1, 2 or 3.
            QByteArray bytes = Seeds.at(rng() % Seeds.size());
            for (int g = 1 + int(rng() % 3); g > 0; --g)
                bytes = Mutate(rng, bytes);
            // Removes the previous run's file so that none of it can linger into this run.
            QFile::remove(path);
            testsupport::WriteBytes(path, bytes);
            // The baseline comes from a reader that is thrown away before `ini` exists, so it
            // reflects the disk and not the object that is about to change.
            Values expected = Everything(TIniFile(path));

            TIniFile ini(path);
            // Section and key are drawn on their own from one list. That list holds existing
            // names, new names and case variants of existing names, so writes hit all three.
            const QString section = names[rng() % std::size(names)];
            const QString key = names[rng() % std::size(names)];
            // Folded the same way as in Everything, so the edits to expected land on the same map
            // keys.
            const auto place = std::make_pair(section.toCaseFolded(), key.toCaseFolded());
            ++runs;
            try {
                switch (rng() % 3) {
                case 0: {
                    // Includes the run number, a blank and a non-ASCII character, so each run
                    // writes a distinct value that must survive encoding.
                    const QString value = QStringLiteral("v%1 \u00e9").arg(i);
                    ini.WriteString(section, key, value);
                    expected[place] = value;
                    break;
                }
                case 1:
                    ini.DeleteKey(section, key);
                    expected.erase(place);
                    break;
                case 2:
                    // Drops every key whose folded section matches. Erasing "a" therefore also
                    // expects the keys under "[A]" to be gone.
                    ini.EraseSection(section);
                    std::erase_if(expected,
                                  [&](const auto& entry) { return entry.first.first == place.first; });
                    break;
                }
            } catch (const EIniFileException& e) {
                ADD_FAILURE() << "a write to a plain file failed: " << e.what();
                continue;
            }
            const Values after = Everything(TIniFile(path));
            // The first mismatch ends the whole test, and the hex dump of the input is enough to
            // replay it.
            if (after != expected) {
                ADD_FAILURE() << "seed " << seed << " run " << i << ": " << bytes.toHex().toStdString();
                return;
            }
            // The object that made the change must report the same values as a fresh read from
            // disk.
            EXPECT_EQ(Everything(ini), after) << "memory and disk agree";
        }
    }
    // More than 50 runs are needed for the run to count.
    EXPECT_GT(runs, 50) << "too few runs to mean anything";
}

} // namespace
