// Static evaluation: builds the square tables and the root's running score.
#pragma once

#include "board/board.h"

void eval(Board *b);
