/*
 * Holds one table row per search setting (name, range, the values of the two presets) and moves
 * values from the console to the search in two stages. Text is parsed and range-checked first,
 * then stored in an array of atomics, so commands may arrive while a search runs. At the next
 * search start activateSettings copies that array into the plain searchParams and builds the
 * evaluation's parameters from the copy. A row is tied to its atomic and to its SearchParams
 * member by position alone, so the tables have to stay in step.
 */
#include "search/settings.h"

#include "eval/activity.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>

// Plain ints without locking, filled by activateSettings. Until its first call they hold the
// member defaults of SearchParams, whatever has been requested meanwhile.
SearchParams searchParams;

namespace {

// The settings in the order the lists show them. Ranges keep every value
// meaningful: reductions never negative, at least one move searched in
// full before reducing.
const SearchSetting SETTINGS[] = {
    {"PVS", 0, 1, 0, 1, true},
    {"Aspiration", 0, 4096, 0, 16, false},
    {"MvvLva", 0, 1, 0, 1, true},
    {"Killers", 0, 1, 0, 1, true},
    {"History", 0, 1, 0, 1, true},
    {"CounterMove", 0, 1, 0, 1, true},
    {"LmrReduction", 0, 1024, 0, 320, false},
    {"LmrMoves", 1, 64, 3, 3, false},
    {"LmrLate", 0, 256, 0, 8, false},
    {"LmpMoves", 0, 64, 0, 6, false},
    {"FutilityAlpha", 0, 1, 0, 1, true},
    {"NullVerify", 0, 1, 1, 0, true},
    {"KeepIidMove", 0, 1, 0, 1, true},
    {"CheckTest", 0, 1, 1, 0, true},
    {"QuiesceStore", 0, 1, 1, 1, true},
    {"StaticNull", 0, 1024, 0, 64, false},
    {"QuiesceSee", 0, 1, 0, 1, true},
    {"LmrLog", 0, 400, 0, 0, false},
    {"NullDepth", 0, 64, 0, 4, false},
    {"Razor", 0, 1024, 0, 0, false},
    {"Etc", 0, 1, 1, 1, true},
    {"TimeUse", 25, 400, 100, 250, false},
    {"TimeCare", 0, 1, 0, 1, true},
    {"FutilityMargin", 0, 1024, 64, 64, false},
    {"HistoryMalus", 0, 1, 0, 1, true},
    {"LmrHistory", 0, 1, 0, 1, true},
    {"FollowUp", 0, 1, 0, 0, true},
    {"QuietPrune", 0, 1, 0, 1, true},
    {"QuiesceEvasions", 0, 1, 0, 0, true},
    {"TableDepth", 0, 64, 0, 4, false},
    {"Mobility", 0, 400, 0, 175, false},
    {"RookSeventh", 0, 64, 0, 0, false},
    {"KingZone", 0, 400, 0, 0, false},
    {"AttackScale", 0, 400, 100, 50, false},
    {"Threats", 0, 400, 0, 0, false},
    {"PassedKing", 0, 400, 0, 150, false},
    {"PassedPath", 0, 400, 0, 100, false},
    {"EvalWeights", 0, 1, 0, 1, true},
    {"KingFiles", 0, 256, 0, 0, false},
    {"TableKeep", 0, 1, 0, 1, true},
    {"Iir", 0, 64, 0, 0, false},
    {"Singular", 0, 1024, 0, 0, false},
    {"PassedMiddle", 0, 400, 100, 100, false},
    {"Space", 0, 64, 0, 0, false},
    {"Undeveloped", 0, 64, 0, 0, false},
    {"MiddlePawnValue", 0, 128, 0, 0, false},
    {"LazyEval", 0, 1024, 0, 24, false},
    {"DrawShare", 0, 100, 100, 100, false},
    {"EarlyQueen", 0, 64, 0, 0, false},
    {"NullStatic", 0, 1, 0, 0, true},
    {"StaticNullDepth", 1, 8, 3, 8, false},
    {"LmpDepth", 1, 8, 2, 2, false},
    {"FutilityDepth", 0, 8, 0, 3, false},
    {"RecaptureExt", 0, 256, 0, 0, false},
    {"PawnPushExt", 0, 256, 0, 0, false},
    {"BadCaptureDepth", 0, 8, 0, 0, false},
    {"HistoryPruneDepth", 0, 8, 0, 0, false},
    {"QueenPlacement", 0, 400, 100, 100, false},
    {"ProbCut", 0, 1024, 0, 128, false},
    {"KingPlacement", 0, 400, 100, 100, false},
    {"Improving", 0, 512, 0, 128, false},
    {"NullEval", 0, 1024, 0, 0, false},
    {"PiecePlacement", 0, 400, 100, 130, false},
    {"EndPlacement", 0, 400, 100, 130, false},
    {"BishopPair", 0, 400, 100, 150, false},
    {"KingFileAttack", 0, 256, 0, 0, false},
    {"QuiesceChecks", 0, 1, 0, 0, true},
    {"RookFiles", 0, 128, 0, 0, false},
    {"LmrPv", 0, 1024, 0, 256, false},
    {"LmrThreat", 0, 1, 0, 0, true},
    {"LmrEscape", 0, 1, 0, 0, true},
    {"Contempt", -256, 256, 0, 0, false},
    {"Correction", 0, 400, 0, 0, false},
    {"EarlyTime", 25, 400, 100, 100, false},
    {"HangPrune", 0, 8, 0, 0, false},
    {"LesserPrune", 0, 8, 0, 0, false},
    {"TimeStable", 0, 75, 0, 0, false},
    {"RookPawnDraw", 0, 1, 0, 1, true},
    {"CaptureHistory", 0, 64, 0, 0, false},
};
constexpr int SETTING_COUNT = sizeof SETTINGS / sizeof SETTINGS[0];
// A new setting needs a row in SETTINGS, its member at the same position in FIELDS and a higher
// count in the header. The assert compares the rows with the header only: FIELDS takes its size
// from the count, so an entry left out at its end would still compile and become a null member
// pointer.
static_assert(SETTING_COUNT == SEARCH_SETTING_COUNT, "the header counts every setting");

// Where each setting lands in the parameters of a search; same order.
int SearchParams::*const FIELDS[SETTING_COUNT] = {
    &SearchParams::pvs,
    &SearchParams::aspiration,
    &SearchParams::mvvLva,
    &SearchParams::killers,
    &SearchParams::history,
    &SearchParams::counterMove,
    &SearchParams::lmrReduction,
    &SearchParams::lmrMoves,
    &SearchParams::lmrLate,
    &SearchParams::lmpMoves,
    &SearchParams::futilityAlpha,
    &SearchParams::nullVerify,
    &SearchParams::keepIidMove,
    &SearchParams::checkTest,
    &SearchParams::quiesceStore,
    &SearchParams::staticNull,
    &SearchParams::quiesceSee,
    &SearchParams::lmrLog,
    &SearchParams::nullDepth,
    &SearchParams::razor,
    &SearchParams::etc,
    &SearchParams::timeUse,
    &SearchParams::timeCare,
    &SearchParams::futilityMargin,
    &SearchParams::historyMalus,
    &SearchParams::lmrHistory,
    &SearchParams::followUp,
    &SearchParams::quietPrune,
    &SearchParams::quiesceEvasions,
    &SearchParams::tableDepth,
    // Evaluation terms.
    &SearchParams::mobility,
    &SearchParams::rookSeventh,
    &SearchParams::kingZone,
    &SearchParams::attackScale,
    &SearchParams::threats,
    &SearchParams::passedKing,
    &SearchParams::passedPath,
    &SearchParams::evalWeights,
    &SearchParams::kingFiles,
    &SearchParams::tableKeep,
    &SearchParams::iir,
    &SearchParams::singular,
    &SearchParams::passedMiddle,
    &SearchParams::space,
    &SearchParams::undeveloped,
    &SearchParams::middlePawnValue,
    &SearchParams::lazyEval,
    &SearchParams::drawShare,
    &SearchParams::earlyQueen,
    &SearchParams::nullStatic,
    &SearchParams::staticNullDepth,
    &SearchParams::lmpDepth,
    &SearchParams::futilityDepth,
    &SearchParams::recaptureExt,
    &SearchParams::pawnPushExt,
    &SearchParams::badCaptureDepth,
    &SearchParams::historyPruneDepth,
    &SearchParams::queenPlacement,
    &SearchParams::probCut,
    &SearchParams::kingPlacement,
    &SearchParams::improving,
    &SearchParams::nullEval,
    &SearchParams::piecePlacement,
    &SearchParams::endPlacement,
    &SearchParams::bishopPair,
    &SearchParams::kingFileAttack,
    &SearchParams::quiesceChecks,
    &SearchParams::rookFiles,
    &SearchParams::lmrPv,
    &SearchParams::lmrThreat,
    &SearchParams::lmrEscape,
    &SearchParams::contempt,
    &SearchParams::correction,
    &SearchParams::earlyTime,
    &SearchParams::hangPrune,
    &SearchParams::lesserPrune,
    &SearchParams::timeStable,
    &SearchParams::rookPawnDraw,
    &SearchParams::captureHistory,
};

// Requested values, written by the console thread, read when a search
// starts.
struct Requested {
    // Atomic entry by entry: a reader sees the old or the new value of a setting, but several
    // settings read in a row are not one snapshot.
    std::atomic<int> values[SETTING_COUNT];
    // Starts from the "specified" preset, so a program that is never given a setting runs the
    // standard search.
    Requested() {
        for (int i = 0; i < SETTING_COUNT; i++)
            values[i] = SETTINGS[i].standard;
    }
};
Requested requested;

// Compares without regard to case. a ends at its size and b at its zero byte, as a view need not
// be zero-terminated. The casts to unsigned char are needed because tolower is undefined for
// negative values.
bool sameName(std::string_view a, const char *b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together, or a prefix would match: "Lmr" against "LmrLog" leaves the loop at i
    // = 3 with a used up but b[3] still 'L', so the answer is false.
    return i == a.size() && b[i] == 0;
}

// Accepts text only if all of it is one decimal number that fits a long, and leaves *value
// untouched otherwise. The copy supplies the terminating zero that strtol needs and a view does
// not promise.
bool readNumber(std::string_view text, long *value) {
    std::string copy(text);
    // strtol reads no digits from an empty string and stops at its terminator, which the test of
    // end below would take for a valid 0.
    if (copy.empty())
        return false;
    // strtol sets errno on overflow but never resets it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(copy.c_str(), &end, 10);
    // Anything after the digits stops the parse early: "12x" leaves end at 'x' and is refused, and
    // "on" leaves it at the 'o'.
    if (errno != 0 || *end != '\0')
        return false;
    *value = v;
    return true;
}

// Shared by the refusals and the listing, so both describe a range in the same words.
std::string rangeText(const SearchSetting &s) {
    return s.isSwitch
               ? "0 or 1"
               : "a whole number from " + std::to_string(s.min) + " to " + std::to_string(s.max);
}

// Cuts the next blank-separated word off the front of *text: " LmrMoves 4" returns "LmrMoves" and
// leaves " 4". With no word left it returns an empty view. The result points into the caller's
// characters, so it is valid only as long as they are.
std::string_view nextWord(std::string_view *text) {
    std::size_t start = 0;
    while (start < text->size() && std::isspace(static_cast<unsigned char>((*text)[start])))
        start++;
    std::size_t end = start;
    while (end < text->size() && !std::isspace(static_cast<unsigned char>((*text)[end])))
        end++;
    // Taken before remove_prefix, since start and end count from the old front of the text.
    std::string_view word = text->substr(start, end - start);
    text->remove_prefix(end);
    return word;
}

} // namespace

void activateSettings() {
    for (int i = 0; i < SETTING_COUNT; i++)
        searchParams.*FIELDS[i] = requested.values[i].load(std::memory_order_relaxed);
    // A fresh object on each call, so the scaling below begins from unscaled weights and does not
    // pile up from search to search.
    EvalParams terms;
    terms.mobility = searchParams.mobility;
    terms.rookSeventh = searchParams.rookSeventh;
    terms.kingZone = searchParams.kingZone;
    terms.attackScale = searchParams.attackScale;
    terms.threats = searchParams.threats;
    terms.passedKing = searchParams.passedKing;
    terms.passedPath = searchParams.passedPath;
    terms.kingFiles = searchParams.kingFiles;
    terms.passedMiddle = searchParams.passedMiddle;
    terms.space = searchParams.space;
    terms.undeveloped = searchParams.undeveloped;
    terms.middlePawnValue = searchParams.middlePawnValue;
    terms.lazyMargin = searchParams.lazyEval;
    terms.drawShare = searchParams.drawShare;
    terms.rookPawnDraw = searchParams.rookPawnDraw;
    terms.earlyQueen = searchParams.earlyQueen;
    terms.queenPlacement = searchParams.queenPlacement;
    terms.kingPlacement = searchParams.kingPlacement;
    terms.kingFileAttack = searchParams.kingFileAttack;
    terms.rookFiles = searchParams.rookFiles;
    // Replaces the whole weight set, so it has to come before the scaling, which would otherwise
    // be overwritten.
    if (searchParams.evalWeights)
        terms.weights = FITTED_EVAL_WEIGHTS;
    // Scales of weights, on whichever set is in use; 100 keeps it.
    EvalWeights &w = terms.weights;
    // Multiplies before dividing because the percentage is an int: 130 / 100 alone would be 1 and
    // lose the change, while a weight of 10 gives 10 * 130 / 100 = 13.
    w.pieceTable = w.pieceTable * searchParams.piecePlacement / 100;
    // One setting, endPlacement, scales both ending tables, so pawns and king keep their
    // proportion.
    w.pawnEnd = w.pawnEnd * searchParams.endPlacement / 100;
    w.kingEnd = w.kingEnd * searchParams.endPlacement / 100;
    w.bishopPair = w.bishopPair * searchParams.bishopPair / 100;
    // Handed over last, when every term and scale is in place.
    setEvalParams(terms);
}

int searchSettingCount() { return SETTING_COUNT; }
// The index is not checked here or in searchSettingValue: it must be from 0 to SETTING_COUNT - 1,
// so test a result of findSearchSetting for -1 first.
const SearchSetting &searchSetting(int index) { return SETTINGS[index]; }
int searchSettingValue(int index) {
    // Relaxed order is enough, as no other data is published through these values.
    return requested.values[index].load(std::memory_order_relaxed);
}

int findSearchSetting(std::string_view name) {
    for (int i = 0; i < SETTING_COUNT; i++)
        if (sameName(name, SETTINGS[i].name))
            return i;
    return -1;
}

// Checks everything before the single store at the end, which is why a refusal changes nothing.
// *message is written only on a refusal.
bool setSearchSetting(std::string_view name, std::string_view value, std::string *message) {
    const int index = findSearchSetting(name);
    if (index < 0) {
        *message = "search: unknown setting " + std::string(name);
        return false;
    }
    const SearchSetting &s = SETTINGS[index];
    long v;
    // Words count for switches only: "PVS on" stores 1, while "LmrMoves on" falls through to
    // readNumber and is refused. If readNumber fails, the || chain stops before v is read, so v is
    // never used unset.
    if (s.isSwitch && (sameName(value, "true") || sameName(value, "on")))
        v = 1;
    else if (s.isSwitch && (sameName(value, "false") || sameName(value, "off")))
        v = 0;
    else if (!readNumber(value, &v) || v < s.min || v > s.max) {
        *message = std::string(s.name) + ": " + std::string(value) + " is not " + rangeText(s);
        return false;
    }
    // The cast loses nothing, because v lies between two int bounds by now.
    requested.values[index] = static_cast<int>(v);
    return true;
}

// The name is settled before the loop, so an unknown one stores nothing. A known one overwrites
// every setting, including those set singly before.
bool applySearchPreset(std::string_view name, std::string *message) {
    const bool tuned = sameName(name, PRESET_TUNED);
    if (!tuned && !sameName(name, PRESET_SPECIFIED)) {
        *message = "Search: " + std::string(name) + " is not one of " + PRESET_SPECIFIED + ", " +
                   PRESET_TUNED;
        return false;
    }
    for (int i = 0; i < SETTING_COUNT; i++)
        requested.values[i] = tuned ? SETTINGS[i].tuned : SETTINGS[i].standard;
    return true;
}

// Compares the requested values, not those of a running search. One differing setting rules a
// preset out: all tuned values but Aspiration 20 instead of 16 gives "custom".
std::string searchPresetLabel() {
    bool specified = true;
    bool tuned = true;
    for (int i = 0; i < SETTING_COUNT; i++) {
        specified = specified && searchSettingValue(i) == SETTINGS[i].standard;
        tuned = tuned && searchSettingValue(i) == SETTINGS[i].tuned;
    }
    return tuned ? PRESET_TUNED : specified ? PRESET_SPECIFIED : "custom";
}

// Folds "custom" into "specified", so the result does not prove that the standard values are set;
// applying it back as a preset would discard single changes.
std::string currentSearchPreset() {
    return searchPresetLabel() == PRESET_TUNED ? PRESET_TUNED : PRESET_SPECIFIED;
}

bool searchCommand(std::string_view arguments, std::string *reply) {
    reply->clear();
    const std::string_view first = nextWord(&arguments);
    if (first.empty()) {
        *reply = "search preset " + searchPresetLabel() + "\n";
        for (int i = 0; i < SETTING_COUNT; i++)
            *reply += std::string(SETTINGS[i].name) + " " + std::to_string(searchSettingValue(i)) +
                      " (" + rangeText(SETTINGS[i]) + ")\n";
        return true;
    }
    const std::string_view second = nextWord(&arguments);
    std::string message;
    // A lone word is a preset name unless it names a setting. "tuned" applies the preset;
    // "LmrMoves" alone goes to setSearchSetting with an empty value and is refused with its range;
    // "foo 1" is refused as an unknown setting.
    const bool ok = second.empty() && findSearchSetting(first) < 0
                        ? applySearchPreset(first, &message)
                        : setSearchSetting(first, second, &message);
    if (!ok)
        *reply = message + "\n";
    return ok;
}
