#include "shell/config.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "search/settings.h"
#include "search/time_control.h"

char permInfoFileName[PATH_SIZE];
char permHashFileName[PATH_SIZE];
char permTempFileName[PATH_SIZE];
TableSizes configuredSizes;

namespace {

// /proc/cpuinfo is read in pieces of this many characters.
constexpr int CPUINFO_LINE_CHARS = 254;
// Longest configuration line; a longer one is reported and skipped whole.
constexpr std::size_t MAX_CONFIG_LINE = 4096;

const char *skipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Matches "key<white space>" at the start of the line; returns the value.
const char *valueOfKey(const char *line, const char *key) {
    std::size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return nullptr;
    const char *p = line + n;
    if (!isSpace(*p))
        return nullptr;
    while (isSpace(*p))
        ++p;
    return p;
}

// The value without the white space at its end.
std::string trimmedValue(const char *value) {
    std::string v(value);
    while (!v.empty() && isSpace(v.back()))
        v.pop_back();
    return v;
}

// A path is one word that fits the path arrays; anything else keeps the
// path as it was, since a cut or partly read path would name another file.
std::string readPath(const char *value, char *target) {
    const std::string v = trimmedValue(value);
    if (v.empty())
        return "no path given";
    for (char c : v)
        if (isSpace(c))
            return "a path cannot hold blanks";
    if (v.size() > static_cast<std::size_t>(PATH_SIZE - 1))
        return "path longer than " + std::to_string(PATH_SIZE - 1) + " bytes";
    std::memcpy(target, v.c_str(), v.size() + 1);
    return "";
}

// A size is a whole number of bytes, or of kilobytes, megabytes or
// gigabytes with the suffix K, M or G (powers of 1024).
std::string readSize(const char *value, std::int64_t *target, bool *fromFile) {
    const std::string v = trimmedValue(value);
    std::size_t digits = 0;
    while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9')
        ++digits;
    std::int64_t unit = 1;
    if (digits + 1 == v.size()) {
        switch (v.back()) {
        case 'K':
        case 'k':
            unit = std::int64_t{1} << 10;
            break;
        case 'M':
        case 'm':
            unit = std::int64_t{1} << 20;
            break;
        case 'G':
        case 'g':
            unit = std::int64_t{1} << 30;
            break;
        default:
            unit = 0;
            break;
        }
    } else if (digits != v.size()) {
        unit = 0;
    }
    if (digits == 0 || unit == 0)
        return "not a whole number of bytes";
    std::int64_t number = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = v[i] - '0';
        if (number > (INT64_MAX - d) / 10)
            return "number too large";
        number = number * 10 + d;
    }
    if (number > INT64_MAX / unit)
        return "number too large";
    if (number == 0)
        return "a table needs more than 0 bytes";
    *target = number * unit;
    *fromFile = true;
    return "";
}

// "search tuned" or "search NAME VALUE": the refusal, if any, without its
// line end.
std::string applySearchConfig(const char *value) {
    std::string reply;
    if (searchCommand(value, &reply)) return "";
    while (!reply.empty() && isSpace(reply.back())) reply.pop_back();
    return reply.empty() ? "search " + trimmedValue(value) + ": refused" : reply;
}

} // namespace

const char *configFileName() {
    const char *named = std::getenv(CONFIG_ENV_VARIABLE);
    return named && *named ? named : CONFIG_FILE_NAME;
}

void readCpuClock(std::FILE *cpuinfo) {
    cpuclock = 1000;
    if (!cpuinfo) return;
    char line[CPUINFO_LINE_CHARS + 2];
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

std::string applyConfigLine(const char *line) {
    struct PathKey {
        const char *key;
        char *target;
    };
    const PathKey paths[] = {{"permInfoFileName", permInfoFileName},
                             {"permHashFileName", permHashFileName},
                             {"permTempFileName", permTempFileName}};
    struct SizeKey {
        const char *key;
        std::int64_t *target;
        bool *fromFile;
    };
    TableSizes &s = configuredSizes;
    const SizeKey sizes[] = {{"mainHashSize", &s.mainBytes, &s.mainFromFile},
                             {"pawnHashSize", &s.pawnBytes, &s.pawnFromFile},
                             {"pieceHashSize", &s.pieceBytes, &s.pieceFromFile}};
    if (const char *v = valueOfKey(line, "search")) return applySearchConfig(v);
    for (const PathKey &k : paths)
        if (const char *v = valueOfKey(line, k.key)) {
            std::string problem = readPath(v, k.target);
            return problem.empty() ? "" : std::string(k.key) + ": " + problem + ", not changed";
        }
    for (const SizeKey &k : sizes)
        if (const char *v = valueOfKey(line, k.key)) {
            std::string problem = readSize(v, k.target, k.fromFile);
            return problem.empty() ? ""
                                   : std::string(k.key) + " " + trimmedValue(v) + ": " + problem +
                                         ", not changed";
        }
    return "";
}

std::vector<std::string> readConfig(std::FILE *config) {
    std::vector<std::string> problems;
    if (!config)
        return problems;
    std::string line;
    bool tooLong = false;
    int number = 0;
    auto finishLine = [&] {
        ++number;
        std::string problem =
            tooLong ? "longer than " + std::to_string(MAX_CONFIG_LINE) + " bytes, ignored"
                    : applyConfigLine(line.c_str());
        if (!problem.empty())
            problems.push_back("line " + std::to_string(number) + ": " + problem);
        line.clear();
        tooLong = false;
    };
    int c;
    while ((c = std::fgetc(config)) != EOF) {
        if (c == '\n')
            finishLine();
        else if (line.size() < MAX_CONFIG_LINE)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!line.empty() || tooLong)
        finishLine(); // a last line without its line end
    return problems;
}
