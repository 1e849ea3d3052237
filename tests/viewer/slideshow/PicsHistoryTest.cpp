/*
 * Tests of TPicsHistory, which keeps the shown pictures in five parallel lists (URL, Item,
 * Caption, Command, TimeStr) with the newest entry at index 0. Max bounds the length of the lists,
 * and the oldest entries are dropped when it is exceeded. Position selects the entry that
 * CurListItem reads. The helpers give every field of an entry the same number, so one index check
 * shows whether adds, deletes and trimming kept all lists aligned.
 */
#include "PicsHistory.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Adds entries named after their number: "u1", "i1", "c1", "m1", ...
void AddNumbered(TPicsHistory& history, int from, int to) {
    // Entries are added in increasing order, so the entry numbered to ends up at index 0.
    for (int n = from; n <= to; ++n) {
        const QString s = QString::number(n);
        // All entries share one fixed time, so their time texts match and only the lengths of
        // TimeStr are compared.
        history.Add("u" + s, "i" + s, "c" + s, "m" + s, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    }
}

// Checks the four text lists at one index against entry n.
void ExpectNewest(const TPicsHistory& history, int index, int n) {
    const QString s = QString::number(n);
    EXPECT_EQ(history.URL.at(index), "u" + s);
    EXPECT_EQ(history.Item.at(index), "i" + s);
    EXPECT_EQ(history.Caption.at(index), "c" + s);
    EXPECT_EQ(history.Command.at(index), "m" + s);
}

// The history holds the numbered entries from newest down to oldest, in all five lists alike.
void ExpectEntries(const TPicsHistory& history, int newest, int oldest) {
    // A failed ASSERT returns from this helper before the loop could read past a short list.
    ASSERT_EQ(history.Count(), newest - oldest + 1);
    EXPECT_EQ(history.Item.size(), history.URL.size());
    EXPECT_EQ(history.TimeStr.size(), history.URL.size());
    EXPECT_EQ(history.Caption.size(), history.URL.size());
    EXPECT_EQ(history.Command.size(), history.URL.size());
    // Entry n belongs at index newest-n: with newest 3 and oldest 1, entry 3 sits at 0 and entry 1
    // at 2.
    for (int n = newest; n >= oldest; --n)
        ExpectNewest(history, newest - n, n);
}

TEST(PicsHistory, StartsEmptyWithRoomForAHundred) {
    TPicsHistory history;
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Max(), 100);
    EXPECT_EQ(history.Position, 0);
}

TEST(PicsHistory, NewestEntryComesFirstInAllFiveLists) {
    TPicsHistory history;
    AddNumbered(history, 1, 3);
    ExpectEntries(history, 3, 1);
}

// 101 adds with room for 100 leave entries 101 down to 2.
TEST(PicsHistory, TheHundredAndFirstEntryPushesTheOldestOut) {
    TPicsHistory history;
    AddNumbered(history, 1, 101);
    ExpectEntries(history, 101, 2);
    EXPECT_FALSE(history.URL.contains("u1"));
}

// Lowering Max from 100 to 10 over 50 entries keeps only the newest ten, 50 down to 41.
TEST(PicsHistory, LoweringMaxDropsTheOldestAtOnce) {
    TPicsHistory history;
    AddNumbered(history, 1, 50);
    history.SetMax(10);
    ExpectEntries(history, 50, 41);
}

TEST(PicsHistory, AddLeavesThePositionAlone) {
    TPicsHistory history;
    AddNumbered(history, 1, 3);
    history.Position = 2;
    AddNumbered(history, 4, 4);
    EXPECT_EQ(history.Position, 2);
}

// Index Count() and index -1 are both out of range and change nothing. Delete(0) removes the
// newest entry, 3, from every list.
TEST(PicsHistory, DeleteRemovesOneEntryEverywhereAndIgnoresIndexesPastTheEnd) {
    TPicsHistory history;
    AddNumbered(history, 1, 3);
    history.Delete(history.Count());
    history.Delete(-1);
    EXPECT_EQ(history.Count(), 3);
    history.Delete(0);
    ExpectEntries(history, 2, 1);
}

// Five entries stand newest first as 5, 4, 3, 2, 1, so Position 2 reads entry 3. Position 7 is
// past the end and gives an empty string.
TEST(PicsHistory, CurListItemReadsTheEntryAtPosition) {
    TPicsHistory history;
    AddNumbered(history, 1, 5);
    history.Position = 2;
    EXPECT_EQ(history.CurListItem(history.Caption), "c3");
    EXPECT_EQ(history.CurListItem(history.Item), "i3");
    history.Position = 7;
    EXPECT_EQ(history.CurListItem(history.Caption), "");
}

// The expected date comes from the system locale's short format, so the check holds under any
// locale. At midnight, even with 500 ms on the clock, the text is the date alone. Any other time
// adds a space and a time that shows minutes and seconds.
TEST(PicsHistory, TimeTextHasDateAndTimeExceptAtMidnight) {
    const QLocale locale = QLocale::system();
    const QDate date(2009, 7, 14);
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    EXPECT_EQ(HistoryTimeText(QDateTime(date, QTime(0, 0, 0))), dateText);
    EXPECT_EQ(HistoryTimeText(QDateTime(date, QTime(0, 0, 0, 500))), dateText);
    const QString withTime = HistoryTimeText(QDateTime(date, QTime(10, 20, 30)));
    EXPECT_TRUE(withTime.startsWith(dateText + " ")) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains("20")) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains("30")) << withTime.toStdString();
}

// Both ends of the call are tried because the clock may tick between the two reads.
TEST(PicsHistory, AddWithoutATimeStoresNow) {
    TPicsHistory history;
    const QDateTime before = QDateTime::currentDateTime();
    history.Add("u", "i", "c", "m");
    const QDateTime after = QDateTime::currentDateTime();
    const QString text = history.TimeStr.at(0);
    EXPECT_TRUE(text == HistoryTimeText(before) || text == HistoryTimeText(after)) << text.toStdString();
}

} // namespace
