#pragma once

#include <QDialog>
#include <QFont>

// "Tahoma" at that pixel size.
QFont TahomaFont(int pixelSize);

// A dialog every picture window shares: made once without an owner (a window may go away while
// the dialog lives on), shown modally in the middle of the screen the pointer is on, and closing it
// never ends the program. A fixed client area and its font ("Tahoma" 11 pixels unless it says
// another), as the forms are drawn.
class TSharedDialog : public QDialog {
    Q_OBJECT
public:
    TSharedDialog(const QString& name, const QString& caption, QSize clientSize,
                  const QFont& font = TahomaFont(11));

protected:
    void showEvent(QShowEvent* event) override;
};

// The dialog's pages above a row of its two buttons, at the right.
void LayOutPagesAndButtons(QDialog& dialog, QWidget* pages, QWidget* save, QWidget* cancel);
