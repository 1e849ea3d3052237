/*
 * A modal dialog base with a fixed size and an 11-pixel font that, each time it is shown, centres
 * itself on the free area of the screen under the mouse pointer, else the primary screen.
 */
#include "SharedDialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

TSharedDialog::TSharedDialog(const QString& name, const QString& caption, QSize clientSize)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    // Closing this dialog never quits the application, even when it is the last window left.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(TahomaFont(11));
    setFixedSize(clientSize);
}

void TSharedDialog::showEvent(QShowEvent* event) {
    const QScreen* on = QGuiApplication::screenAt(QCursor::pos());
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (on) {
        QRect placed(QPoint(), size());
        placed.moveCenter(on->availableGeometry().center());
        move(placed.topLeft());
    }
    QDialog::showEvent(event);
}

QFont TahomaFont(int pixelSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}
