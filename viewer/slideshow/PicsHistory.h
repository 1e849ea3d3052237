#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A window's pictures shown so far, newest first (index 0), at most Max entries. The five lists
// always have the same length and index i of each belongs to the same entry. Memory only.
class TPicsHistory {
public:
    TPicsHistory() = default;

    int Max() const { return FMax; }
    // Removes the oldest entries beyond the new limit at once; a negative limit counts as 0.
    void SetMax(int Value);
    int Count() const { return int(URL.size()); }

    // A new newest entry; an invalid ValTime stands for now. Position is left alone.
    void Add(const QString& ValURL, const QString& ValItem, const QString& ValCaption,
             const QString& ValCommand, const QDateTime& ValTime = {});
    // Removes one entry from all five lists; an index past the end (or negative) changes nothing.
    void Delete(int Index);
    // The entry of List at Position; '' when Position lies outside the list.
    QString CurListItem(const QStringList& List) const;

    // Index of the entry shown while the window replays its history; 0 is the newest.
    int Position = 0;
    QStringList URL;
    QStringList TimeStr;
    QStringList Item;
    QStringList Caption;
    QStringList Command;

private:
    void TrimToMax();

    int FMax = 100;
};

// The time text of an entry: the short date, a blank and the long time of the user's locale; the
// date alone when hours, minutes and seconds are all 0.
QString HistoryTimeText(const QDateTime& time);
