#include "shell/statistics.h"

#include "shell/output.h"

void printStatistics() { output("stat <table>"); output("</table>\n"); }
void runPerft(int) {}
