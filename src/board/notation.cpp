// Placeholder: replaced by move notation.
#include "board/notation.h"
int str2move(const char *, Move *, const Move *, const Move *) { return 0; }
const char *moveToStr(const Move *) { return ""; }
