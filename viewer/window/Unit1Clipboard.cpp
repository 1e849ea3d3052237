/*
 * Copies what the window shows to the clipboard: the picture's URL or page command, the bare
 * picture, or the picture as drawn inside Shape1 with its frame.
 */
#include "Unit1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>

void TForm1::aCopyImageURLExecute() {
    // During a history replay, the history entry's URL is copied, not the last loaded item's.
    QGuiApplication::clipboard()->setText(IsHistory ? HistoryList.CurListItem(HistoryList.URL) : ImageURL);
}

void TForm1::aCopyPageURLExecute() {
    QGuiApplication::clipboard()->setText(IsHistory ? HistoryList.CurListItem(HistoryList.Command)
                                                    : ImageCommand);
}

void TForm1::aCopyImageExecute() {
    QGuiApplication::clipboard()->setImage(Image1->Picture());
}

void TForm1::aCopyImageWithFrameExecute() {
    // Rendered offscreen: no other window, no opacity, nothing the compositor adds.
    const QPixmap framed = grab(QRect(QPoint(0, 0), Shape1->size()));
    QGuiApplication::clipboard()->setImage(framed.toImage());
}
