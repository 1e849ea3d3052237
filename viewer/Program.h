#pragma once

// The picture program: a second start only says so; the first creates its forms (the first
// picture window restores the stored windows) and runs until "Close all".
int RunGlimmora(int argc, char** argv);
