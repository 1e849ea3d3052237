#pragma once

class TForm1;

// The picture program: a second start only says so; the first makes its program context and forms,
// sets the program up, restores the stored windows and runs until "Close all".
int RunGlimmora(int argc, char** argv);

// The program's set-up (TGlimmoraProgram::SetUp) in the context that exists, then one window per
// list.ini section in the file's order (each laid out, given its first slideshow step, shown, and
// the pending events run), or the first-run window when there is none. Returns the first window,
// none when "Remove" took it while the restore ran events; a failure is shown and the windows made
// so far stay.
TForm1* StartPictureWindows();
