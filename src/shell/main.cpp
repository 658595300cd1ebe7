/*
 * Passes the program's arguments first to handleCommandLine, then to engineMain.
 */
#include "shell/command_line.h"
#include "shell/console.h"

int main(int argc, char **argv) {
    handleCommandLine(argc, argv);
    engineMain(argc, argv);
}
