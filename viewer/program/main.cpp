/*
 * Entry point: calls PreferXWayland before any program code, then RunGlimmora.
 */
#include "DisplayServer.h"
#include "Program.h"

int main(int argc, char** argv) {
    displayserver::PreferXWayland();
    return RunGlimmora(argc, argv);
}
