/*
 * Checks the pure helpers behind the play panel's status line: the item-count and paused texts,
 * the time left of an interval, that time shown as a time of day in a locale's long format, and a
 * countdown that reads the wall clock once per step and then counts on a monotonic clock. Both
 * clocks are faked through TPultClock, built from two callables, so every elapsed time is set by
 * hand.
 */
#include "PultStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(PultStatus, Texts) {
    EXPECT_EQ(PultPlayingText(3), "Playing 3 items");
    EXPECT_EQ(PultPlayingText(0), "Playing 0 items");
    EXPECT_EQ(PultStatusText(false, 3, 25000, QLocale::c()), "Paused");
    // While playing, the line joins the count and the time left as a clock time, so 25000 ms reads
    // 00:00:25 in the C locale. While paused it shows only "Paused", whatever the count.
    EXPECT_EQ(PultStatusText(true, 12, 25000, QLocale::c()), "12 items / 00:00:25");
}

TEST(PultStatus, RemainingIsTheIntervalLessTheTimeSinceTheLastStep) {
    const QDateTime last(QDate(2026, 3, 1), QTime(23, 59, 50));
    // From a step at 23:59:50, 5000 ms later gives 30000 - 5000 = 25000. 31500 ms later crosses
    // midnight and gives -1500, a negative result rather than a wrapped one.
    EXPECT_EQ(RemainingMs(30000, last, last.addMSecs(5000)), 25000);
    EXPECT_EQ(RemainingMs(30000, last, last), 30000);
    EXPECT_EQ(RemainingMs(30000, last, last.addMSecs(31500)), -1500) << "across midnight, and late";
}

// One locale row: the format LongTimeFormatWithoutZone must give, and the text RemainingTimeText
// must give for remainingMs.
struct LocaleCase {
    const char* label;
    QLocale locale;
    const char* format; // the long time format without its zone
    qint64 remainingMs;
    const char* text;
};

// Names each case by its label in test output instead of a byte dump of the struct.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.label;
}

class RemainingTime : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(RemainingTime, ReadsAsATimeOfDayInTheUsersLongFormat) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(LongTimeFormatWithoutZone(c.locale), c.format);
    EXPECT_EQ(RemainingTimeText(c.remainingMs, c.locale), QString::fromUtf8(c.text));
}

// A negative remainder shows its magnitude, so -25000 reads 0:00:25. Fractions are dropped, so
// 25999 reads 00:00:25 and -400 reads 0:00:00. A 12-hour format shows zero hours as 12 AM. Being a
// day and 61 s late wraps to 00:01:01.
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

// Clocks the test sets, counting how often the wall clock is asked.
struct TestClocks {
    QDateTime wall = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0));
    qint64 monotonic = 1000000;
    int wallReads = 0;
    // The wall reader counts each call, so a test can prove how often the countdown asks the wall
    // clock.
    TPultClock Clock() {
        return {[this] {
                    ++wallReads;
                    return wall;
                },
                [this] {
                    return monotonic;
                }};
    }
};

TEST(PultCountdown, ReadsTheWallClockOncePerIntervalAndCountsOnTheMonotonicClock) {
    TestClocks clocks;
    TPultCountdown countdown(clocks.Clock());
    const QDateTime step = clocks.wall.addMSecs(-5000);
    // The wall clock puts the step 5000 ms back, so 30000 - 5000 = 25000. From then on only the
    // monotonic clock moves it: 1500 ms more gives 23500.
    EXPECT_EQ(countdown.RemainingMs(step, 30000), 25000);
    clocks.monotonic += 1500;
    EXPECT_EQ(countdown.RemainingMs(step, 30000), 23500);
    // Setting the system's clock does not jump the countdown.
    clocks.wall = clocks.wall.addSecs(3600);
    clocks.monotonic += 500;
    // The wall clock jumped an hour but the monotonic clock moved only 500 ms, so 23500 - 500 =
    // 23000.
    EXPECT_EQ(countdown.RemainingMs(step, 30000), 23000);
    EXPECT_EQ(clocks.wallReads, 1) << "a time-zone look-up at every tick";
    // The interval read at each tick: a changed one counts from the same start.
    EXPECT_EQ(countdown.RemainingMs(step, 10000), 3000);
    EXPECT_EQ(countdown.RemainingMs(step, 2000), -5000) << "late";

    // A new step is met on the wall clock once more.
    const QDateTime next = clocks.wall.addMSecs(-200);
    // A different step is met on the wall clock again: 200 ms before now gives 30000 - 200 =
    // 29800.
    EXPECT_EQ(countdown.RemainingMs(next, 30000), 29800);
    EXPECT_EQ(clocks.wallReads, 2);
    // So is the same step after Forget.
    countdown.Forget();
    clocks.wall = clocks.wall.addMSecs(700);
    // After Forget the wall clock is 700 ms further on, so 200 + 700 = 900 ms have passed and
    // 30000 - 900 = 29100 remain.
    EXPECT_EQ(countdown.RemainingMs(next, 30000), 29100);
    EXPECT_EQ(clocks.wallReads, 3);
}

TEST(PultCountdown, TheNextTickComesExactlyWhenTheShownSecondChanges) {
    const QLocale locale = QLocale::c();
    for (qint64 remaining = -3100; remaining <= 3100; ++remaining) {
        // For each millisecond around zero, the wait must be the smallest step that changes the
        // shown text. One millisecond less still shows the same text, and the full wait shows
        // another. The range crosses zero, where shown values count back up by magnitude.
        const qint64 wait = MsToNextSecond(remaining);
        ASSERT_GT(wait, 0) << remaining;
        const QString shown = RemainingTimeText(remaining, locale);
        EXPECT_EQ(RemainingTimeText(remaining - wait + 1, locale), shown) << remaining << ": too early";
        EXPECT_NE(RemainingTimeText(remaining - wait, locale), shown) << remaining << ": too late";
    }
}

} // namespace
