/*
 * Sorts the command-line words into those the engine runs and those that end the process at once.
 * Each word is judged on its own, and the first one that is not RUN decides for the whole line.
 * Help and version exit with status 0, an unknown option with 2; otherwise the handler returns and
 * leaves the words untouched for the caller.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Commands that may be given as options with leading dashes.
constexpr std::string_view COMMAND_OPTIONS[] = {
    "xboard", "uci",   "post",  "nopost", "book",  "nobook", "easy",  "hard",
    "log",    "nolog", "new",   "force",  "hash",  "hashp",  "hasha", "level",
    "st",     "sd",    "debug", "bench",  "perft", "memory", "quit"};

void printUsage(std::FILE *to, const char *program) {
    std::fprintf(to,
                 "Usage: %s [OPTION]... [COMMAND]...\n"
                 "A chess engine for interfaces that speak the xboard protocol (version 2)\n"
                 "or UCI; a person can type the same commands at a terminal.\n"
                 "\n"
                 "  -h, --help     print this usage and exit\n"
                 "  -v, --version  print the name and version and exit\n"
                 "  --xboard       start in xboard mode (the command xboard)\n"
                 "\n"
                 "Other words are run as the first command line, for example\n"
                 "  %s hash 64 xboard\n"
                 "The configuration file is /etc/kelvoenginerc, or the file that the\n"
                 "environment variable KELVO_CONFIG names. See kelvo(6).\n",
                 program, program);
}

std::string_view withoutDashes(std::string_view word) {
    // Strips every leading dash, so "-" or "--" ends up empty and matches no command.
    while (!word.empty() && word.front() == '-')
        word.remove_prefix(1);
    return word;
}

bool isCommandOption(std::string_view command) {
    for (std::string_view known : COMMAND_OPTIONS)
        if (command == known)
            return true;
    return false;
}

CommandLineAction actionOf(std::string_view word) {
    // Arguments pass unchecked, so "hash 64" is RUN twice, but "-5" counts as an unknown option.
    if (word.empty() || word.front() != '-')
        return CommandLineAction::RUN;
    if (word == "-h" || word == "--help")
        return CommandLineAction::HELP;
    if (word == "-v" || word == "--version")
        return CommandLineAction::VERSION;
    return isCommandOption(withoutDashes(word)) ? CommandLineAction::RUN : CommandLineAction::BAD;
}

} // namespace

CommandLineAction commandLineAction(int argc, char **argv) {
    // Order matters: "--help --foo" prints the help, while "--foo --help" is BAD.
    for (int i = 1; i < argc; ++i)
        if (CommandLineAction a = actionOf(argv[i]); a != CommandLineAction::RUN)
            return a;
    return CommandLineAction::RUN;
}

void handleCommandLine(int argc, char **argv) {
    // argc may be 0, so a fallback name keeps a null pointer out of the %s conversions.
    const char *program = argc > 0 && argv[0] ? argv[0] : "kelvo";
    switch (commandLineAction(argc, argv)) {
    case CommandLineAction::RUN:
        return;
    case CommandLineAction::HELP:
        printUsage(stdout, program);
        std::exit(0);
    case CommandLineAction::VERSION:
        std::printf("%s %s\n", ENGINE_NAME, ENGINE_VERSION);
        std::exit(0);
    case CommandLineAction::BAD:
        // The first scan stopped at one bad word; this one names each of them before the usage.
        for (int i = 1; i < argc; ++i)
            if (actionOf(argv[i]) == CommandLineAction::BAD)
                std::fprintf(stderr, "%s: unknown option %s\n", program, argv[i]);
        printUsage(stderr, program);
        std::exit(2);
    }
}

void greetTerminal() {
    std::printf("%s %s chess engine by the Kelvo authors\n"
                "%s %s: type quit to leave; help lists the commands and ends the engine\n",
                ENGINE_NAME, ENGINE_VERSION, ENGINE_NAME, ENGINE_VERSION);
    // Pushes the greeting out now, whatever buffering stdout has.
    std::fflush(stdout);
}
