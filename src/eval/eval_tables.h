// Constant and computed evaluation tables.
#pragma once

#include <cstdint>

void initEval();
