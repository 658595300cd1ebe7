#include "display/screen.h"

void leaveScreen() {}
