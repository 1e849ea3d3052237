#pragma once

#include <QWidget>

// The application's main form: never shown; closing it ends the program.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    TMainForm();

    // Ends the message loop; when it has not started yet, the entry does not start it.
    void Close();
    bool Closed() const { return FClosed; }

private:
    bool FClosed = false;
};
