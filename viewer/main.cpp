/*
 * Hands the command line to RunGlimmora and returns its exit code.
 */
#include "Program.h"

int main(int argc, char** argv) {
    return RunGlimmora(argc, argv);
}
