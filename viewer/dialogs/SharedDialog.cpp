/*
 * Sets up the shared modal dialog and its helpers. The constructor fixes its name, caption, font
 * and size. showEvent centres it on the pointer's screen on every show. LayOutPagesAndButtons
 * stacks the pages above a right-aligned button row.
 */
#include "SharedDialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

TSharedDialog::TSharedDialog(const QString& name, const QString& caption, QSize clientSize, const QFont& font)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(font);
    // The size is pinned to the client area given, so the dialog cannot be resized.
    setFixedSize(clientSize);
}

void TSharedDialog::showEvent(QShowEvent* event) {
    // Falls back to the primary screen when the pointer is over no screen; with no screen at all
    // the dialog stays where it was.
    const QScreen* on = QGuiApplication::screenAt(QCursor::pos());
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (on) {
        QRect placed(QPoint(), size());
        // A 400 x 300 dialog on an available area of 1920 x 1040 at (0, 0) has its centre at (959,
        // 519), which puts its top-left at (760, 370).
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

void LayOutPagesAndButtons(QDialog& dialog, QWidget* pages, QWidget* save, QWidget* cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    // Giving the dialog as parent makes this the dialog's layout; the button row then belongs to
    // it through addLayout.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}
