#pragma once

#include <QPointer>

class TMainForm;
class TPultForm;
class TForm1;
class TPropForm;

// The forms the program entry creates, in this order. Form1 is the first picture window; like any
// other it may be removed, and the pointer then reads null.
extern TMainForm* MainForm;
extern TPultForm* PultForm;
extern QPointer<TForm1> Form1;
extern TPropForm* PropForm;
