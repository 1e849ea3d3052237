#include "PlaylistMoves.h"

// A line re-inserted next to its old place comes in unselected, as a list box's new line does,
// and the others keep their own states while they shift.

void MoveSelectedUp(QList<TListLine>& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].Selected || i == 0)
            continue;
        lines.insert(i - 1, TListLine{lines[i].Text, false});
        lines.removeAt(i + 1);
        lines[i - 1].Selected = true;
    }
}

void MoveSelectedDown(QList<TListLine>& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!lines[i].Selected || i == lines.size() - 1)
            continue;
        lines.insert(i + 2, TListLine{lines[i].Text, false});
        lines.removeAt(i);
        lines[i + 1].Selected = true;
    }
}
