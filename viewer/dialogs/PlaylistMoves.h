#pragma once

#include <QList>
#include <QString>

// "Up" and "Down" of the properties dialog's playlist: each selected line changes places with
// its neighbour, taken in order from the end it moves towards, and stays selected. A selected
// line already at that end stays, so a selected block that starts there rotates.
struct TListLine {
    QString Text;
    bool Selected = false;
    friend bool operator==(const TListLine&, const TListLine&) = default;
};

// A, B, C all selected become B, C, A.
void MoveSelectedUp(QList<TListLine>& lines);
// A, B, C all selected become C, A, B.
void MoveSelectedDown(QList<TListLine>& lines);
