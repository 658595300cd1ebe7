#include "control/gui_clock.h"

#include "search/time_control.h"

namespace {

// -1 while no reading waits to be applied.
std::int64_t engineTime = -1;
std::int64_t opponentTime = -1;

} // namespace

void setGuiEngineTime(std::int64_t microseconds) {
    engineTime = microseconds < 0 ? 0 : microseconds;
}

void setGuiOpponentTime(std::int64_t microseconds) {
    opponentTime = microseconds < 0 ? 0 : microseconds;
}

void applyGuiClock(int engineSide) {
    if (engineSide != 1 && engineSide != -1)
        return;
    if (engineTime >= 0)
        timeRemaining[engineSide + 1] = engineTime;
    if (opponentTime >= 0)
        timeRemaining[-engineSide + 1] = opponentTime;
    engineTime = -1;
    opponentTime = -1;
}
