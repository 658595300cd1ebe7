// The engine's settings as a GUI sees them: one list serves the xboard
// side ("feature option=...", "option NAME=VALUE") and the UCI side
// ("option name ... type ...", "setoption name ... value ..."), so the two
// protocols always offer the same settings under the same names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class OptionType { Spin, Check, Combo, String, Button };

struct EngineOption {
    std::string name;
    OptionType type = OptionType::Spin;
    // Spin: the range of accepted values.
    long long min = 0;
    long long max = 0;
    // Combo: the accepted values, in the order a dialogue lists them.
    std::vector<std::string> choices;
    // The value the option has now, as text ("64", "1", "tuned"); a GUI's
    // dialogue shows it as the default.
    std::string (*current)() = nullptr;
    // Applies a value that has passed the type check (a number in range, 0
    // or 1, one of the choices). Returns an empty string on success, else
    // the one line that explains the refusal; a refusal changes nothing.
    std::string (*apply)(std::string_view value) = nullptr;
};

// Every option, in the order the dialogues list them.
const std::vector<EngineOption> &engineOptions();

// The option of that name (exact match, as the protocols send it), or null.
const EngineOption *findEngineOption(std::string_view name);

// Checks value against the option's type and applies it. On a refusal
// (unknown name, bad value, out of range) returns false and leaves one line
// without a line end in *message; nothing changes.
bool setEngineOption(std::string_view name, std::string_view value, std::string *message);

// The text after "feature " for one option: option="NAME -spin V MIN MAX".
std::string xboardOptionFeature(const EngineOption &option);

// The UCI announcement: "option name NAME type spin default V min MIN max MAX".
std::string uciOptionLine(const EngineOption &option);
