// Placeholder: replaced by move ordering.
#include "search/sort.h"
void sort(Move *, Move *, int) {}
void sortw(Move *, Move *) {}
void sortb(Move *, Move *) {}
