// Placeholder: replaced by the move generators.
#include "movegen/movegen.h"
Move *movegen(Board *, Move *buffer) { return buffer; }
Move *movegenb(Board *, Move *buffer) { return buffer; }
Move *movegenq(Board *, Move *buffer) { return buffer; }
