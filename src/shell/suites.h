// Test suites on EPD files and the built-in workload: "test", "workload",
// "lct" and "benchsearch". All but "test" end the engine when done.
#pragma once

// Loads the first record of "testsuite.epd" whose line contains match and
// reports it; the position stays as it was when none is loaded.
void testCommand(const char *match);

// Searches the 27 workload positions for a second each, a dot for each;
// ends the engine with status 0.
[[noreturn]] void workloadCommand();

// The 35 positions of "LCT2.EPD" with up to 600 s each, scored, with a
// report in "out1.txt"; status 0, or 1 when a file is missing or short.
[[noreturn]] void lctCommand();

// Every position of "all.epd" with up to 100 s each; the geometric mean of
// the solution times, and the positions solved in more than 1 s but within
// 100 s appended to "100.epd". Status 0, or 1 when a file cannot be used.
[[noreturn]] void benchsearchCommand();
