// Deep perft counts, too slow for every test run.
#include "../movegen_fixture.h"

using namespace movegentest;

namespace {

TEST(DeepPerft, KiwipeteDepthFive) {
    setUp(KIWIPETE);
    EXPECT_EQ(perft(&board, 5), 193690690u);
}

TEST(DeepPerft, InitialPositionDepthSix) {
    setUp(INITIAL_POSITION);
    EXPECT_EQ(perft(&board, 6), 119060324u);
}

TEST(DeepPerft, EndgameDepthSeven) {
    setUp("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -");
    EXPECT_EQ(perft(&board, 7), 178633661u);
}

} // namespace
