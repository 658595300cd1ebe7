// Figures reported by commands: the statistics table and perft counts.
#pragma once

// The "stat" table of the last or running search and the tables.
void printStatistics();
// Counts the leaf positions depth plies below the current one.
void runPerft(int depth);
