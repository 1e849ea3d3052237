/*
 * Keeps the history's five lists in step: Add inserts at the front of each and trims the tail, and
 * Delete removes the same index from each.
 */
#include "PicsHistory.h"

#include <QLocale>
#include <QRegularExpression>

QString HistoryTimeText(const QDateTime& time) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    const QTime t = time.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date;
    // The long time format without the zone name, as the desktop shows times; worked out once, as
    // every picture shown asks for it.
    static const QString format = [&locale] {
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Drops the zone letters together with the blanks around them.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
        return format.trimmed();
    }();
    return date + QLatin1Char(' ') + locale.toString(t, format);
}

void TPicsHistory::SetMax(int Value) {
    FMax = qMax(0, Value);
    TrimToMax();
}

void TPicsHistory::Add(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
                       const QString& ValCommand, const QDateTime& ValTime) {
    // Every list gets its entry at index 0, so index i stays one entry across all five.
    URL.insert(0, ValURL);
    Item.insert(0, ValItem);
    Caption.insert(0, ValCaption);
    Command.insert(0, ValCommand);
    TimeStr.insert(0, HistoryTimeText(ValTime.isValid() ? ValTime : QDateTime::currentDateTime()));
    TrimToMax();
}

void TPicsHistory::TrimToMax() {
    // The last index is the oldest entry.
    while (Count() > FMax)
        Delete(Count() - 1);
}

void TPicsHistory::Delete(int Index) {
    if (Index < 0 || Index > Count() - 1)
        return;
    URL.removeAt(Index);
    Item.removeAt(Index);
    TimeStr.removeAt(Index);
    Caption.removeAt(Index);
    Command.removeAt(Index);
}

QString TPicsHistory::CurListItem(const QStringList& List) const {
    // QStringList::value gives an empty string for an index outside the list.
    return List.value(Position);
}
