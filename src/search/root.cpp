// Root search with iterative deepening.
#include "search/root.h"

Move returnMove;
Move ponderMove;
Move breakMove;
std::uint64_t solutionTime = 0;
std::uint64_t solutionMoves = 0;
float bookLimit = 0.25f;
RootSearchHooks rootHooks{};

void searchm(int) {}
