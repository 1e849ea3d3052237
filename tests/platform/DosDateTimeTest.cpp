/*
 * Checks that local date-times pack into 32-bit DOS stamps and read back, covering the two-second
 * resolution, the 1980 to 2107 range, fields out of range, UTC input converted to local time under
 * a fixed zone, and FileAge. Times that are invalid or outside the range pack to 0 and read back
 * as an invalid QDateTime. FileAge gives a file's modification time as a stamp, or -1 when there
 * is nothing to date.
 */
#include "DosDateTime.h"

#include "ScopedEnv.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>

namespace {

struct StampCase {
    const char* label;
    QDateTime local;
    quint32 stamp;
    QDateTime back; // what the stamp reads back as
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.label;
}

// Qt::LocalTime makes each case a wall-clock time in the zone the test runs in, and that is what
// the stamps hold.
QDateTime Local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Seconds are kept in two-second steps, so an odd second and any milliseconds are dropped:
// 13:45:31.999 packs the same as 13:45:30.
const StampCase stampCases[] = {
    {"first day of the range", Local(1980, 1, 1, 0, 0, 0), 0x00210000, Local(1980, 1, 1, 0, 0, 0)},
    {"even seconds kept", Local(2024, 5, 17, 13, 45, 30), 0x58B16DAF, Local(2024, 5, 17, 13, 45, 30)},
    {"odd second cut to even", Local(2024, 5, 17, 13, 45, 31), 0x58B16DAF, Local(2024, 5, 17, 13, 45, 30)},
    {"milliseconds cut", Local(2024, 5, 17, 13, 45, 31, 999), 0x58B16DAF, Local(2024, 5, 17, 13, 45, 30)},
    {"last second of a day", Local(1999, 12, 31, 23, 59, 59), 0x279FBF7D, Local(1999, 12, 31, 23, 59, 58)},
    {"leap day", Local(2000, 2, 29, 12, 0, 0), 0x285D6000, Local(2000, 2, 29, 12, 0, 0)},
    {"2044 sets the top bit", Local(2044, 1, 1, 0, 0, 0), 0x80210000, Local(2044, 1, 1, 0, 0, 0)},
    {"last day of the range", Local(2107, 12, 31, 23, 59, 58), 0xFF9FBF7D, Local(2107, 12, 31, 23, 59, 58)},
    {"before 1980", Local(1979, 12, 31, 23, 59, 58), 0, QDateTime()},
    {"after 2107", Local(2108, 1, 1, 0, 0, 0), 0, QDateTime()},
    {"invalid time", QDateTime(), 0, QDateTime()},
};

class DosStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(DosStamps, PackAndUnpack) {
    const StampCase& c = GetParam();
    const qint32 stamp = dosdatetime::FromDateTime(c.local);
    // The comparison is done unsigned because stamps from 2044 on have the top bit set and are
    // negative as qint32.
    EXPECT_EQ(static_cast<quint32>(stamp), c.stamp);
    EXPECT_EQ(dosdatetime::ToDateTime(stamp), c.back);
}

INSTANTIATE_TEST_SUITE_P(Times, DosStamps, ::testing::ValuesIn(stampCases));

TEST(DosDateTime, FieldsOutOfRangeReadAsInvalid) {
    // As the shifts below show, the hour sits at bit 11, the minute at bit 5 and the halved
    // seconds at bit 0, so 30 in the low bits stands for second 60.
    const quint32 noon = 12u << 11;
    for (const quint32 bits : {0x00000000u,               // month 0, day 0
                               0x00200000u | noon,        // day 0
                               0x01A10000u | noon,        // month 13
                               0x005E0000u | noon,        // 30 February 1980
                               0x00210000u | (24u << 11), // hour 24
                               0x00210000u | (60u << 5),  // minute 60
                               0x00210000u | 30u,         // second 60
                               0xFFFFFFFFu}) {
        EXPECT_FALSE(dosdatetime::ToDateTime(static_cast<qint32>(bits)).isValid()) << std::hex << bits;
    }
}

TEST(DosDateTime, UtcTimesArePackedInLocalTime) {
    // The POSIX TZ rule fixes a zone one hour ahead of UTC with summer time, so 10:00 UTC is 12:00
    // local in July and 11:00 in January on any machine.
    ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const QDateTime summerUtc(QDate(2021, 7, 1), QTime(10, 0, 0), Qt::UTC);
    const QDateTime winterUtc(QDate(2021, 1, 1), QTime(10, 0, 0), Qt::UTC);
    EXPECT_EQ(dosdatetime::FromDateTime(summerUtc), dosdatetime::FromDateTime(Local(2021, 7, 1, 12, 0, 0)));
    EXPECT_EQ(dosdatetime::FromDateTime(winterUtc), dosdatetime::FromDateTime(Local(2021, 1, 1, 11, 0, 0)));
    EXPECT_EQ(dosdatetime::ToDateTime(dosdatetime::FromDateTime(summerUtc)).time(), QTime(12, 0, 0));
}

class FileAge : public ::testing::Test {
protected:
    // Writes a one-byte file and then sets its modification time; a second call rewrites the same
    // path.
    QString MakeFile(const QDateTime& modified) {
        const QString path = dir.filePath("file.txt");
        testsupport::WriteBytes(path, "x");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FileAge, IsTheLastChangeInLocalTime) {
    ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const QString path = MakeFile(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    // 05:06:07 UTC is 06:06:07 local in March, before summer time starts, and the odd second drops
    // to 06:06:06.
    EXPECT_EQ(dosdatetime::FileAge(path), dosdatetime::FromDateTime(Local(2021, 3, 4, 6, 6, 6)));
    EXPECT_EQ(static_cast<quint32>(dosdatetime::FileAge(path)), 0x526430C3u);
}

// Two seconds is the smallest step a stamp can show, so the rewritten file must give the larger
// stamp.
TEST_F(FileAge, NewerFilesCompareGreater) {
    const QString path = MakeFile(Local(2020, 6, 1, 8, 0, 0));
    const qint32 older = dosdatetime::FileAge(path);
    MakeFile(Local(2020, 6, 1, 8, 0, 2));
    EXPECT_GT(dosdatetime::FileAge(path), older);
}

// A missing file, a folder, an empty path and a time before 1980 all give -1 rather than a stamp.
TEST_F(FileAge, NothingToDateGivesMinusOne) {
    EXPECT_EQ(dosdatetime::FileAge(dir.filePath("missing.txt")), -1);
    EXPECT_EQ(dosdatetime::FileAge(dir.path()), -1) << "a folder is not a file";
    EXPECT_EQ(dosdatetime::FileAge(QString()), -1);
    EXPECT_EQ(dosdatetime::FileAge(MakeFile(Local(1975, 1, 1, 0, 0, 0))), -1) << "before DOS stamps begin";
}

} // namespace
