// The permanent hash files as a user configures them: a directory of their
// own named through KELVO_CONFIG, or one that is not there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine_process.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct FilesCase {
    const char *name;
    const char *dataDir; // below the test's directory
    int errorLines;
};

TEST(PermanentHashFiles, AConfiguredDirectoryIsUsedAndAMissingOneToldInOneLine) {
    const FilesCase cases[] = {{"user directory", "kelvo", 0}, {"missing directory", "none", 1}};
    for (const FilesCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string base = (fs::temp_directory_path() / "kelvo-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        fs::create_directory(fs::path(base) / "kelvo");
        const fs::path data = fs::path(base) / c.dataDir;
        const fs::path config = fs::path(base) / "kelvorc";
        std::ofstream(config) << "permInfoFileName " << (data / "perminfo.bin").string() << "\n"
                              << "permHashFileName " << (data / "permhash.bin").string() << "\n"
                              << "permTempFileName " << (data / "permtemp.bin").string() << "\n";

        setenv("KELVO_CONFIG", config.c_str(), 1);
        EngineProcess engine;
        unsetenv("KELVO_CONFIG");
        engine.sendLine("xboard");
        engine.sendLine("new");
        engine.sendLine("sd 3");
        engine.sendLine("go");
        EXPECT_TRUE(engine.readUntil("move ", 30s)) << engine.pending();
        engine.sendLine("quit");
        EXPECT_EQ(engine.waitExit(), 0);

        const std::string errors = engine.errorOutput();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.errorLines) << errors;
        if (c.errorLines)
            EXPECT_NE(errors.find((data / "permhash.bin").string()), std::string::npos) << errors;
        else
            EXPECT_TRUE(fs::exists(data / "permhash.bin"));
        EXPECT_FALSE(fs::exists(data / "perminfo.bin")) << "never created";
        fs::remove_all(base);
    }
}

} // namespace
