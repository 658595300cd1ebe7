// Search settings beyond the engine's standard search.
//
// Every setting changes the tree only where it is tested; with all of them
// at their standard values the search is the standard one, node for node.
// The "tuned" preset switches on the set that plays best in matches.
//
// The console thread writes the requested values at any time; the search
// copies them into `searchParams` when a search starts (activateSettings),
// so a running search never sees a setting change under it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The values one search uses. Read on the search thread only.
struct SearchParams {
    int pvs = 0;           // null windows after the first move, re-searched on a fail-high
    int aspiration = 0;    // half width of the root window around the last score, 1/64 pawn
    int mvvLva = 0;        // captures by most valuable victim, least valuable attacker
    int killers = 0;       // two quiet cut-off moves per ply tried after the captures
    int history = 0;       // quiet moves ordered by how often they caused cut-offs
    int counterMove = 0;   // the quiet reply that last refuted the previous move
    int lmrReduction = 0;  // reduction of late quiet moves, 1/256 ply; 0 = none
    int lmrMoves = 3;      // moves searched in full before reductions start
    int lmrLate = 0;       // moves after which deep nodes reduce a ply more; 0 = never
    int lmpMoves = 0;      // quiet moves tried at one ply left (twice as many at two)
    int futilityAlpha = 0; // horizon futility against the window, not the best score
    int nullVerify = 1;    // a null-move fail-high needs a verification search
    int keepIidMove = 0;   // use the internal-deepening move even after a shallower entry
    int checkTest = 1;     // a reduced search decides whether a check is extended
    int quiesceStore = 1;  // quiescence nodes store their result in the main table
    int staticNull = 0;    // margin per ply (1/64 pawn) by which a shallow node's static score
                           // must beat beta to return at once; 0 = never
    int quiesceSee = 0;    // quiescence skips captures that lose material
    int lmrLog = 0;        // reductions grow with depth and move number, in percent of the
                           // usual logarithmic rule; 0 = the flat reduction above
    int razor = 0;         // margin per ply (1/64 pawn) below alpha that sends a shallow node to
                           // the quiescence search; 0 = never
    int etc = 1;           // deep nodes look for a refuting child in the table before moving
    int nullDepth = 0;     // the null move's reduction grows a ply for every this many plies
                           // of depth; 0 = fixed
    int timeUse = 100;     // soft budget in percent of the standard one
    int timeCare = 0;      // no iteration that cannot finish; more time when the move changes
    int futilityMargin = 64; // gain a move must promise at the horizon and in the quiescence
                             // search beyond the best score, 1/64 pawn
    int historyMalus = 0;    // a quiet cut-off also lowers the history of the quiet moves
                             // tried before it
    int lmrHistory = 0;      // late quiet moves with a negative history are reduced a ply more
    int followUp = 0;        // quiet moves also ordered by their cut-offs as answers to the
                             // previous move
    int quietPrune = 0;      // near the horizon, quiet piece moves to squares an enemy pawn
                             // attacks are not tried
    int quiesceEvasions = 0; // a quiescence node in check tries every evasion instead of
                             // standing pat, and finds mates
    int tableDepth = 0;      // nodes with at least this many plies left build square tables of
                             // their own position for the lines below them; 0 = the root's only
    int tableKeep = 0;       // the main table keeps the last search's results for the next one
    int iir = 0;             // nodes with at least this many plies left and no table move go a
                             // ply shallower instead of searching for a move first; 0 = never
    int singular = 0;        // margin per ply (1/64 pawn) below the table score that no other
                             // move may reach for the table move to go a ply deeper; 0 = never
    int nullStatic = 0;      // the null move only at null-window nodes whose static score
                             // reaches beta
    int staticNullDepth = 3; // plies left up to which the static cut (staticNull) acts
    int lmpDepth = 2;        // plies left up to which late quiet moves are pruned (lmpMoves
                             // for each ply left)
    int futilityDepth = 0;   // plies left up to which quiet moves whose static gain cannot
                             // reach alpha by the futility margin per ply are not tried;
                             // 0 = the horizon only
    int recaptureExt = 0;    // extension, 1/256 ply, of a capture that takes back a piece of
                             // the value just captured on that square; 0 = none
    int pawnPushExt = 0;     // extension, 1/256 ply, of a pawn move to its seventh rank;
                             // 0 = none
    int badCaptureDepth = 0; // plies left up to which captures of a defended piece worth less
                             // than the capturer are not tried; 0 = never
    int historyPruneDepth = 0; // plies left up to which quiet moves that failed more often
                               // than they cut are not tried; 0 = never
    int probCut = 0;           // margin (1/64 pawn) above beta that a capture's shallow search
                               // must reach to end a deep null-window node; 0 = never
    int improving = 0;         // further reduction, 1/256 ply, of late quiet moves at a node
                               // whose static score is no higher than two plies before,
                               // which also tries half as many of them; 0 = never
    int nullEval = 0;          // the null move reduces a ply more for each this much (1/64
                               // pawn) that the static score beats beta by, up to three;
                               // 0 = never
    // Evaluation terms, handed to the evaluation when a search starts.
    int mobility = 0;      // piece mobility, percent of its standard weights
    int rookSeventh = 0;   // rook on the seventh rank, 1/64 pawn
    int kingZone = 0;      // attacks on the squares around a king, percent
    int attackScale = 100; // placement attack on a king, percent
    int threats = 0;       // pieces attacked by pawns, by lesser pieces or undefended, percent
    int passedKing = 0;    // kings near and far from passed pawns in the ending, percent
    int passedPath = 0;    // free paths of passed pawns in the ending, percent
    int evalWeights = 0;   // the weights fitted to game results instead of the standard ones
    int kingFiles = 0;     // files without an own pawn beside a king that cannot castle, 1/64 pawn
    int passedMiddle = 100;  // passed pawns in the middle game, percent of their value
    int space = 0;           // centre pawns on their fourth to sixth rank, 1/64 pawn each
    int undeveloped = 0;     // knights and bishops still on their first squares, 1/64 pawn each
    int middlePawnValue = 0; // material value of a pawn in the middle game, 1/64 pawn; 0 = standard
    int lazyEval = 0;        // piece activity left out this far outside the window, 1/64 pawn;
                             // 0 = always counted
    int drawShare = 100;     // percent of the score kept when the side ahead cannot win by
                             // material; 100 = the full score
    int earlyQueen = 0;      // a queen out before the knights and bishops, 1/64 pawn for each
                             // of them still at home
    int queenPlacement = 100; // the queen's placement table, percent of the other pieces'
    int kingPlacement = 100;  // the king's middle-game placement table, percent of its weight
    int piecePlacement = 100; // the rook, bishop, queen and knight tables, percent of their
                              // weight
    int endPlacement = 100;   // the pawn and king tables of the ending, percent of their weight
    int bishopPair = 100;     // the bishop pair, percent of its weight
    int kingFileAttack = 0;   // rooks and queens on files without an own pawn at the enemy king,
                              // 1/64 pawn
    int rookFiles = 0;        // rooks on files without own pawns, 1/64 pawn (twice if open)
    int quiesceChecks = 0;    // the first ply of quiescence also tries quiet checks, and
                              // quiescence answers a check with every evasion
    int lmrPv = 0;            // fixed reductions made smaller on open windows, 1/256 ply
    int lmrThreat = 0;        // quiet moves that attack a greater piece are not reduced
    int lmrEscape = 0;        // quiet moves of a piece away from a pawn's attack are not reduced
    int contempt = 0;         // a draw by repetition or fifty moves counts this much against the
                              // side that searches, 1/64 pawn; negative seeks draws
    int correction = 0;       // percent of the static-score corrections learned by pawns
    int earlyTime = 100;      // budgets of the game's first moves, percent of the clock's; the
                              // clock step reads the requested value, as it sets the budgets
                              // before the search starts
    int hangPrune = 0;        // plies left up to which a quiet knight, bishop, rook or queen
                              // move to a square the enemy attacks and no other own piece
                              // guards is not tried; 0 = never
    int lesserPrune = 0;      // plies left up to which a quiet knight, bishop, rook or queen
                              // move to a square an enemy piece of less worth attacks is not
                              // tried; 0 = never
    int timeStable = 0;       // percent cut from the soft budget when the best move has held
                              // for four iterations, a quarter of it for each; 0 = none
    int rookPawnDraw = 0;     // a bare king in the corner of rook's pawns that the other
                              // side's bishops cannot cover is a draw
    int captureHistory = 0;   // weight, 1/16, of the cut-offs of a capture (by piece, square
                              // and piece taken) beside its victim and attacker in the
                              // capture order; 0 = victim and attacker alone

    // Whether any move-ordering setting is on: then moves are picked by an
    // ordering key instead of the static sort.
    bool keyedOrder() const { return mvvLva || killers || history || counterMove; }
};

extern SearchParams searchParams;

// Copies the requested settings into searchParams. Called by the root
// search at its start; tests that call the node searches directly call it
// themselves.
void activateSettings();

// One named setting as the console, the configuration file and the GUI
// options see it.
struct SearchSetting {
    const char *name;
    int min, max;
    int standard;  // value of the standard search
    int tuned;     // value of the tuned preset
    bool isSwitch; // 0 or 1 only
};

// Number of settings.
inline constexpr int SEARCH_SETTING_COUNT = 79;
int searchSettingCount();
const SearchSetting &searchSetting(int index);
// The requested value of a setting (what the next search will use).
int searchSettingValue(int index);
// Index of the setting of that name (case-insensitive), or -1.
int findSearchSetting(std::string_view name);

// Sets one setting from text. A bad value or unknown name leaves every
// setting unchanged and returns false with one line in *message naming
// the setting and its range.
bool setSearchSetting(std::string_view name, std::string_view value, std::string *message);

// The preset names.
inline constexpr const char *PRESET_SPECIFIED = "specified";
inline constexpr const char *PRESET_TUNED = "tuned";
// Applies "specified" or "tuned" to every setting; anything else is
// refused with one line in *message, and nothing changes.
bool applySearchPreset(std::string_view name, std::string *message);
// "tuned" when every setting has its tuned value, else "specified": the
// preset option has just those two values.
std::string currentSearchPreset();
// What the settings listing calls them: "tuned" or "specified" when every
// setting has that preset's value, else "custom".
std::string searchPresetLabel();

// A "search ..." line of the console or the configuration file: a preset
// name, or a setting's name and value; no words lists the settings. The
// reply (a listing or a refusal) goes to *reply, which stays empty when a
// setting was applied. Returns false on a refusal.
bool searchCommand(std::string_view arguments, std::string *reply);
