#include "shell/config.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "search/settings.h"
#include "search/time_control.h"

char permInfoFileName[PATH_SIZE];
char permHashFileName[PATH_SIZE];
char permTempFileName[PATH_SIZE];
TableSizes configuredSizes;

namespace {

// Lines of both files are read in pieces of this many characters; the rest
// of a longer line is read as a line of its own.
constexpr int CONFIG_LINE_CHARS = 254;

const char *skipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Matches "key<white space>" at the start of the line; returns the value.
const char *valueOfKey(const char *line, const char *key) {
    std::size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return nullptr;
    const char *p = line + n;
    if (!std::isspace(static_cast<unsigned char>(*p))) return nullptr;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

void readWord(const char *value, char *target) {
    std::size_t n = 0;
    while (value[n] && !std::isspace(static_cast<unsigned char>(value[n]))) ++n;
    if (n == 0) return;
    if (n > PATH_SIZE - 1) n = PATH_SIZE - 1;
    std::memcpy(target, value, n);
    target[n] = 0;
}

void readSize(const char *value, std::int64_t *target, bool *fromFile) {
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(value, &end, 10);
    if (end == value || errno == ERANGE) return;
    *target = v;
    *fromFile = true;
}

// "search tuned" or "search NAME VALUE": a refusal is told on the error
// stream, which a GUI does not read as protocol.
void applySearchConfig(const char *value) {
    std::string reply;
    if (!searchCommand(value, &reply))
        std::fputs(reply.c_str(), stderr);
}

} // namespace

const char *configFileName() {
    const char *named = std::getenv(CONFIG_ENV_VARIABLE);
    return named && *named ? named : CONFIG_FILE_NAME;
}

void readCpuClock(std::FILE *cpuinfo) {
    cpuclock = 1000;
    if (!cpuinfo) return;
    char line[CONFIG_LINE_CHARS + 2];
    while (std::fgets(line, sizeof line - 1, cpuinfo)) {
        // "cpu MHz : <number>", any run of blanks where the pattern has one.
        const char *p = line;
        if (std::strncmp(p, "cpu", 3) != 0) continue;
        p = skipBlanks(p + 3);
        if (std::strncmp(p, "MHz", 3) != 0) continue;
        p = skipBlanks(p + 3);
        if (*p != ':') continue;
        p = skipBlanks(p + 1);
        char *end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) continue;
        cpuclock = static_cast<int>(v);
        return;
    }
}

void setConfigDefaults() {
    configuredSizes = TableSizes{};
    std::snprintf(permInfoFileName, PATH_SIZE, "%s/perminfo.bin", DATA_DIR);
    std::snprintf(permHashFileName, PATH_SIZE, "%s/permhash.bin", DATA_DIR);
    std::snprintf(permTempFileName, PATH_SIZE, "%s/permtemp.bin", DATA_DIR);
}

void applyConfigLine(const char *line) {
    if (const char *v = valueOfKey(line, "search"))
        applySearchConfig(v);
    if (const char *v = valueOfKey(line, "permInfoFileName")) readWord(v, permInfoFileName);
    if (const char *v = valueOfKey(line, "permHashFileName")) readWord(v, permHashFileName);
    if (const char *v = valueOfKey(line, "permTempFileName")) readWord(v, permTempFileName);
    if (const char *v = valueOfKey(line, "mainHashSize")) readSize(v, &configuredSizes.mainBytes,
                                                                   &configuredSizes.mainFromFile);
    if (const char *v = valueOfKey(line, "pawnHashSize")) readSize(v, &configuredSizes.pawnBytes,
                                                                   &configuredSizes.pawnFromFile);
    if (const char *v = valueOfKey(line, "pieceHashSize")) readSize(v, &configuredSizes.pieceBytes,
                                                                   &configuredSizes.pieceFromFile);
}

void readConfig(std::FILE *config) {
    if (!config) return;
    char line[CONFIG_LINE_CHARS + 2];
    while (std::fgets(line, CONFIG_LINE_CHARS + 1, config)) applyConfigLine(line);
}
