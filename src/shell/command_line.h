// The engine's own command-line options, and its greeting on a terminal.
#pragma once

inline constexpr const char *ENGINE_NAME = "Kelvo";
inline constexpr const char *ENGINE_VERSION = "0.4.4";

// What the options of a command line ask for.
enum class CommandLineAction {
    RUN,     // start the engine; the words are its first command line
    HELP,    // print the usage and exit 0
    VERSION, // print the name and version and exit 0
    BAD,     // an unknown option: the usage on standard error, exit 2
};

// Words that begin with "-" are options: -h or --help, -v or --version,
// or a command written with leading dashes (--xboard). Other words are
// commands and are not looked at.
CommandLineAction commandLineAction(int argc, char **argv);
// Acts on HELP, VERSION and BAD and ends the process; returns on RUN.
void handleCommandLine(int argc, char **argv);

// The greeting of a person at a terminal that talks in lines.
void greetTerminal();
