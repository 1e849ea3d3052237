#pragma once

class TMainForm;
class TPultForm;
class TForm1;

// The forms the program entry creates, in this order. The about box, the properties dialog and the
// options dialog follow Form1 once they exist.
extern TMainForm* MainForm;
extern TPultForm* PultForm;
extern TForm1* Form1;
