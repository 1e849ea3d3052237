#pragma once

#include <QDialog>

// A dialog every picture window shares: made once without an owner (a window may go away while
// the dialog lives on), shown modally in the middle of the screen, and closing it never ends the
// program. Font "Tahoma" 11 pixels and a fixed client area, as the forms are drawn.
class TSharedDialog : public QDialog {
    Q_OBJECT
public:
    TSharedDialog(const QString& name, const QString& caption, QSize clientSize);

protected:
    void showEvent(QShowEvent* event) override;
};

// The dialog's pages above a row of its two buttons, at the right.
void LayOutPagesAndButtons(QDialog& dialog, QWidget* pages, QWidget* save, QWidget* cancel);

// "Tahoma" at that pixel size.
QFont TahomaFont(int pixelSize);
