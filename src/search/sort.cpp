// Partial quicksort of move lists on the running score.
#include "search/sort.h"

#include <utility>

namespace {

// Fifth record of the list being sorted; partitions starting behind it
// stay unsorted.
Move *maxr = nullptr;

// One worker for both directions: Better(a, b) is true when score a is
// strictly better than score b for the side to move.
template <typename Better>
void partialSort(Move *first, Move *last, Better better) {
    // Pivot: the worse of the two end records, moved to last.
    Move *i = first;
    if (better(last->score, first->score)) {
        swapMoves(first, last);
        i = first + 1;
    }
    if (last - first < 2) return;
    const float pivot = last->score;

    Move *j = last;
    for (;;) {
        while (better(i->score, pivot)) ++i;
        while (better(pivot, (j - 1)->score)) --j;
        if (i >= j - 1) break;
        swapMoves(i, j - 1);
        ++i;
        --j;
    }
    swapMoves(i, last);

    if (maxr < first) return;
    if (i - 1 > first) partialSort(first, i - 1, better);
    if (maxr >= i + 1 && last > i + 1) partialSort(i + 1, last, better);
}

struct Higher {
    bool operator()(float a, float b) const { return a > b; }
};
struct Lower {
    bool operator()(float a, float b) const { return a < b; }
};

} // namespace

void sortw(Move *first, Move *last) { partialSort(first, last, Higher{}); }
void sortb(Move *first, Move *last) { partialSort(first, last, Lower{}); }

void sort(Move *first, Move *last, int side) {
    if (last <= first) return;
    // Two records, common in capture lists: one comparison, no set-up.
    if (last - first == 1) {
        if (side > 0 ? last->score > first->score : last->score < first->score)
            swapMoves(first, last);
        return;
    }
    // Lists shorter than the head are ordered completely.
    maxr = (last - first >= SORTED_HEAD - 1) ? first + (SORTED_HEAD - 1) : last;
    if (side > 0)
        sortw(first, last);
    else
        sortb(first, last);
}
