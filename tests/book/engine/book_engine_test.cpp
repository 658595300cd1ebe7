// The engine binary finds the book the build made beside it from any
// working directory, plays from it at once and lists it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "engine_process.h"

namespace {

using namespace std::chrono_literals;

class BookEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto book = std::filesystem::path(engineBinary()).parent_path() / "openings.bin";
        if (!std::filesystem::exists(book))
            GTEST_SKIP() << "the build made no book";
        char buffer[PATH_MAX];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        previous = buffer;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvo-book-engine-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        ASSERT_EQ(chdir(scratch.c_str()), 0);
    }
    void TearDown() override {
        if (scratch.empty())
            return;
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::filesystem::remove_all(scratch);
    }
    std::string previous, scratch;
};

} // namespace

TEST_F(BookEngine, PlaysAndListsTheBookFromAnyDirectory) {
    EngineProcess engine;
    engine.send("xboard\nprotover 2\nnew\npost\n");
    ASSERT_TRUE(engine.sync());
    engine.sendLine("bk");
    const auto listing = engine.sync();
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->find("\te2-e4 "), std::string::npos) << *listing;
    EXPECT_NE(listing->find("\td2-d4 "), std::string::npos) << *listing;

    // A book move comes without a thinking line.
    engine.sendLine("go");
    const auto reply = engine.readUntil("\n", 10s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(*reply == "move d2-d4\n" || *reply == "move e2-e4\n") << *reply;

    // Without the book the engine thinks even in the opening.
    engine.sendLine("nobook");
    ASSERT_TRUE(engine.sync());
    engine.send("new\nsd 3\ngo\n");
    const auto thought = engine.readUntil("move ", 20s);
    ASSERT_TRUE(thought);
    EXPECT_EQ(thought->rfind(" 2 ", 0), 0u) << *thought;
    engine.sendLine("quit");
    EXPECT_EQ(engine.waitExit(), 0);
}
