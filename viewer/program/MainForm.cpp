/*
 * A hidden main form whose Close marks it closed and ends the event loop with code 0.
 */
#include "MainForm.h"

#include <QCoreApplication>

TMainForm::TMainForm() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("MainForm"));
    resize(401, 238);
}

void TMainForm::Close() {
    FClosed = true;
    QCoreApplication::exit(0);
}
