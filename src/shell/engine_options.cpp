/*
 * Keeps one table of the engine's user settings and serves it to both protocols. The table is
 * built at the first request and then stays unchanged; a row holds no value of its own, only
 * functions that read and apply the setting in the subsystem that owns it. A change goes through
 * the lookup by name, a check against the row's type and limits, and then the row's apply
 * function, whose empty answer means success. The two formatting functions turn the same row into
 * an xboard feature or a UCI option line.
 */
#include "shell/engine_options.h"

#include <utility>

#include "book/book.h"
#include "search/settings.h"
#include "shell/game_settings.h"
#include "shell/level.h"
#include "shell/permanent_hash.h"

namespace {

// Search settings: one row for the preset and one per setting. Each row
// needs functions of its own, so they are made from the setting's index.
std::string searchPresetNow() { return currentSearchPreset(); }
// Turns the success flag and message of the settings code into the form a row needs: empty text
// for accepted, else the refusal.
std::string applySearchPresetValue(std::string_view value) {
    std::string message;
    return applySearchPreset(value, &message) ? std::string() : message;
}
template <int I> std::string searchSettingNow() { return std::to_string(searchSettingValue(I)); }
// The index is a template parameter because a row stores a plain function pointer, which could not
// carry a captured index. The name is looked up again from that index, so the row and the setting
// cannot drift apart.
template <int I> std::string applySearchSettingValue(std::string_view value) {
    std::string message;
    return setSearchSetting(searchSetting(I).name, value, &message) ? std::string() : message;
}
// Expands the index sequence 0, 1, 2 and so on into one add call each, from left to right, so the
// rows come out in index order.
template <int... I>
void addSearchSettingRows(std::vector<EngineOption> *options, std::integer_sequence<int, I...>) {
    auto add = [options](int index, std::string (*now)(), std::string (*apply)(std::string_view)) {
        const SearchSetting &s = searchSetting(index);
        EngineOption row;
        row.name = s.name;
        // Limits are copied for switches too, but a Check row is tested only for 0 or 1 and never
        // looks at them.
        row.type = s.isSwitch ? OptionType::Check : OptionType::Spin;
        row.min = s.min;
        row.max = s.max;
        row.current = now;
        row.apply = apply;
        options->push_back(row);
    };
    (add(I, &searchSettingNow<I>, &applySearchSettingValue<I>), ...);
}

void addSearchOptions(std::vector<EngineOption> *options) {
    EngineOption preset;
    preset.name = "Search";
    preset.type = OptionType::Combo;
    // The value in force is compared with these choices letter by letter when the xboard list is
    // written, so the preset's name must be spelled the same in both places.
    preset.choices = {PRESET_SPECIFIED, PRESET_TUNED};
    preset.current = &searchPresetNow;
    preset.apply = &applySearchPresetValue;
    options->push_back(preset);
    addSearchSettingRows(options, std::make_integer_sequence<int, SEARCH_SETTING_COUNT>{});
}

// The rows of the settings list. Each subsystem's settings are added here,
// with the functions that read and apply them.
std::vector<EngineOption> buildOptions() {
    std::vector<EngineOption> options;
    auto spin = [&](const char *name, long long min, long long max, std::string (*current)(),
                    std::string (*apply)(std::string_view)) {
        EngineOption o;
        o.name = name;
        o.type = OptionType::Spin;
        o.min = min;
        o.max = max;
        o.current = current;
        o.apply = apply;
        options.push_back(o);
    };
    spin("Hash", 1, MAX_MAIN_TABLE_MB, mainTableMegabytes, applyMainTableMegabytes);
    spin("Pawn Hash", 1, MAX_CACHE_MB, pawnCacheMegabytes, applyPawnCacheMegabytes);
    spin("Piece Hash", 1, MAX_CACHE_MB, pieceCacheMegabytes, applyPieceCacheMegabytes);
    auto check = [&](const char *name, std::string (*current)(),
                     std::string (*apply)(std::string_view)) {
        EngineOption o;
        o.name = name;
        o.type = OptionType::Check;
        o.current = current;
        o.apply = apply;
        options.push_back(o);
    };
    check("Ponder", ponderSetting, applyPonderSetting);
    // Off: searches neither load nor keep deep results on disk.
    check("Permanent hash", permanentHashSetting, applyPermanentHashSetting);
    // On (the default): results loaded from disk may end a node, not only
    // order moves.
    check("Permanent hash bounds", permanentHashBoundsSetting, applyPermanentHashBoundsSetting);
    // Plies of remaining depth a result needs to be kept on disk; the
    // default keeps six-ply results and deeper.
    spin("Permanent hash depth", PERM_DEPTH_MIN_PLIES, PERM_DEPTH_MAX_PLIES,
         permanentHashDepthSetting, applyPermanentHashDepthSetting);
    // Off: every move is searched, from the first one on.
    check("OwnBook", ownBookSetting, applyOwnBookSetting);
    addSearchOptions(&options);
    return options;
}

std::string currentValue(const EngineOption &option) {
    return option.current ? option.current() : std::string();
}

} // namespace

const std::vector<EngineOption> &engineOptions() {
    // Initialised once, at the first call. As the vector never changes afterwards, pointers to its
    // rows stay valid until the program ends.
    static const std::vector<EngineOption> options = buildOptions();
    return options;
}

// Names must match exactly, including case and blanks; null when no row has the name.
const EngineOption *findEngineOption(std::string_view name) {
    for (const EngineOption &option : engineOptions())
        if (option.name == name) return &option;
    return nullptr;
}

// Returns true when the value was accepted. The message is written only on refusal, so the caller
// must pass a valid pointer and read it only after false.
bool setEngineOption(std::string_view name, std::string_view value, std::string *message) {
    const EngineOption *option = findEngineOption(name);
    if (!option) {
        *message = "unknown option " + std::string(name);
        return false;
    }
    std::string normal(value);
    switch (option->type) {
    case OptionType::Spin: {
        long number;
        // The order matters: number has no value until readInteger succeeds, and the range tests
        // run only then. Both limits are themselves allowed.
        if (!readInteger(std::string(value).c_str(), &number) || number < option->min ||
            number > option->max) {
            *message = option->name + ": " + std::string(value) + " is not a whole number from " +
                       std::to_string(option->min) + " to " + std::to_string(option->max);
            return false;
        }
        // The apply function gets the parsed number written out afresh, not the user's spelling.
        normal = std::to_string(number);
        break;
    }
    case OptionType::Check:
        // Both spellings end as 0 or 1, the only forms an apply function sees: "true" becomes "1",
        // while "on" stays as it is and is refused below.
        if (value == "true") normal = "1";
        if (value == "false") normal = "0";
        if (normal != "0" && normal != "1") {
            *message = option->name + ": " + std::string(value) + " is neither 0 nor 1";
            return false;
        }
        break;
    case OptionType::Combo: {
        bool known = false;
        for (const std::string &choice : option->choices) known = known || choice == value;
        if (!known) {
            std::string list;
            for (const std::string &choice : option->choices)
                list += (list.empty() ? "" : ", ") + choice;
            *message = option->name + ": " + std::string(value) + " is not one of " + list;
            return false;
        }
        break;
    }
    case OptionType::String:
    case OptionType::Button:
        break;
    }
    // A row without an apply function accepts a value that passed the checks and changes nothing.
    if (!option->apply) return true;
    std::string refusal = option->apply(normal);
    if (refusal.empty()) return true;
    *message = refusal;
    return false;
}

// With a current value of 32 and limits 1 and 64, a Spin row named Hash gives option="Hash -spin
// 32 1 64".
std::string xboardOptionFeature(const EngineOption &option) {
    std::string text = "option=\"" + option.name;
    switch (option.type) {
    case OptionType::Spin:
        text += " -spin " + currentValue(option) + " " + std::to_string(option.min) + " " +
                std::to_string(option.max);
        break;
    case OptionType::Check:
        text += " -check " + currentValue(option);
        break;
    case OptionType::Combo: {
        text += " -combo";
        // Read once before the loop, so that every choice is compared with the same value. With
        // choices A and B and B in force the text is "A /// *B".
        const std::string now = currentValue(option);
        bool first = true;
        for (const std::string &choice : option.choices) {
            text += first ? " " : " /// ";
            // xboard marks the value selected now with a leading star.
            if (choice == now) text += "*";
            text += choice;
            first = false;
        }
        break;
    }
    case OptionType::String:
        text += " -string " + currentValue(option);
        break;
    case OptionType::Button:
        text += " -button";
        break;
    }
    return text + "\"";
}

std::string uciOptionLine(const EngineOption &option) {
    std::string text = "option name " + option.name + " type ";
    switch (option.type) {
    case OptionType::Spin:
        // The word "default" is followed by the value in force at the time of the call, so a line
        // written after a change shows the changed value.
        text += "spin default " + currentValue(option) + " min " + std::to_string(option.min) +
                " max " + std::to_string(option.max);
        break;
    case OptionType::Check:
        // Rows hold 0 or 1 where UCI wants words; anything but "1", even an empty value, is
        // written as false.
        text += std::string("check default ") + (currentValue(option) == "1" ? "true" : "false");
        break;
    case OptionType::Combo:
        text += "combo default " + currentValue(option);
        for (const std::string &choice : option.choices) text += " var " + choice;
        break;
    case OptionType::String:
        text += "string default " + currentValue(option);
        break;
    case OptionType::Button:
        text += "button";
        break;
    }
    return text;
}
