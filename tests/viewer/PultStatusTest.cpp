/*
 * Checks the text helpers behind the play panel's status line: the item-count text, the paused or
 * counting status, the time left until the next step, and how that time is shown as a time of day
 * in a locale's long time format with its zone stripped. The locale cases run through one
 * parameterized test.
 */
#include "PultStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(PultStatus, Texts) {
    EXPECT_EQ(PultPlayingText(3), "Playing 3 items");
    EXPECT_EQ(PultPlayingText(0), "Playing 0 items");
    EXPECT_EQ(PultStatusText(false, 3, 25000, QLocale::c()), "Paused");
    // While playing, the status joins the item count and the remaining time; 25000 ms reads
    // 00:00:25 in the C locale's format.
    EXPECT_EQ(PultStatusText(true, 12, 25000, QLocale::c()), "12 items / 00:00:25");
}

TEST(PultStatus, RemainingIsTheIntervalLessTheTimeSinceTheLastStep) {
    const QDateTime last(QDate(2026, 3, 1), QTime(23, 59, 50));
    EXPECT_EQ(RemainingMs(30000, last, last.addMSecs(5000)), 25000);
    EXPECT_EQ(RemainingMs(30000, last, last), 30000);
    // The result is the interval less the elapsed time: 30000 - 31500 = -1500, so a late step goes
    // negative. A start just before midnight shows that the day change does not matter.
    EXPECT_EQ(RemainingMs(30000, last, last.addMSecs(31500)), -1500) << "across midnight, and late";
}

struct LocaleCase {
    const char* label;
    QLocale locale;
    const char* format; // the long time format without its zone
    qint64 remainingMs;
    const char* text;
};

// This is gtest's printer hook, so a failing case is named by its label.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.label;
}

class RemainingTime : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(RemainingTime, ReadsAsATimeOfDayInTheUsersLongFormat) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(LongTimeFormatWithoutZone(c.locale), c.format);
    EXPECT_EQ(RemainingTimeText(c.remainingMs, c.locale), QString::fromUtf8(c.text));
}

// Negative values are shown by their magnitude and fractions of a second are dropped. A value past
// a day wraps: -(86400000 + 61000) ms has a magnitude of one day and 61 s, and reads 00:01:01. In
// 12-hour formats zero hours read 12 AM.
const LocaleCase localeCases[] = {
    {"24-hour, no leading zero", QLocale("hu_HU"), "H:mm:ss", 25000, "0:00:25"},
    {"24-hour", QLocale("de_DE"), "HH:mm:ss", 25000, "00:00:25"},
    {"12-hour: zero hours read 12", QLocale("en_US"), "h:mm:ss AP", 25000, "12:00:25 AM"},
    {"C", QLocale::c(), "HH:mm:ss", 25000, "00:00:25"},
    {"zone in brackets", QLocale("es_ES"), "H:mm:ss", 25000, "0:00:25"},
    {"zone first", QLocale("zh_CN"), "HH:mm:ss", 25000, "00:00:25"},
    {"quoted text kept", QLocale("bg_BG"), "H:mm:ss '\xd1\x87'.", 25000, "0:00:25 \xd1\x87."},
    {"full interval", QLocale("de_DE"), "HH:mm:ss", 3600000, "01:00:00"},
    {"fractions dropped", QLocale("de_DE"), "HH:mm:ss", 25999, "00:00:25"},
    {"late: by magnitude", QLocale("hu_HU"), "H:mm:ss", -25000, "0:00:25"},
    {"late by less than a second", QLocale("hu_HU"), "H:mm:ss", -400, "0:00:00"},
    {"late, 12-hour", QLocale("en_US"), "h:mm:ss AP", -3725000, "1:02:05 AM"},
    {"a day late wraps", QLocale("de_DE"), "HH:mm:ss", -(86400000LL + 61000), "00:01:01"},
};
INSTANTIATE_TEST_SUITE_P(Locales, RemainingTime, ::testing::ValuesIn(localeCases));

} // namespace
