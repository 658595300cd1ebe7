#include "control/gui_clock.h"

#include "search/time_control.h"

namespace {

// -1 while no reading waits to be applied.
std::int64_t engineTime = -1;
std::int64_t opponentTime = -1;

// The readings applied last, kept for the very first search, which starts
// from fresh clocks and then takes them again.
std::int64_t appliedEngineTime = -1;
std::int64_t appliedOpponentTime = -1;
int appliedSide = 0;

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
    appliedEngineTime = engineTime;
    appliedOpponentTime = opponentTime;
    appliedSide = engineSide;
    engineTime = -1;
    opponentTime = -1;
}

void reapplyGuiClock() {
    if (appliedSide == 0)
        return;
    if (appliedEngineTime >= 0)
        timeRemaining[appliedSide + 1] = appliedEngineTime;
    if (appliedOpponentTime >= 0)
        timeRemaining[-appliedSide + 1] = appliedOpponentTime;
}
