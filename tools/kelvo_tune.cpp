// Fits the weights of the evaluation terms to the results of games.
//
//   kelvo-tune extract [--scores-of NAME] OUT GAMES.pgn ...
//   kelvo-tune fit POSITIONS [-j JOBS] [--lambda L] [--kp KP] [--fitted]
//                  [[--hold] NAME=VALUE ...]
//
// extract replays the games and writes one quiet position a line, with
// the game's result from white's view (1, 0.5 or 0): positions with the
// side to move in check, or where the move played or the move before was
// a capture or a promotion, are left out, and so is every position seen
// before. With --scores-of, only the positions that the player NAME (a
// part of its White or Black tag) moved from are kept, each with the
// search score in pawns that the player's move comment gives
// ("{+0.54/11 0.8}"), turned to white's view; moves without a score or
// with a mate score are left out.
//
// fit minimises the mean squared difference between a target and the
// expectancy 1 / (1 + 10^(-K s / 4)) of the static score s in pawns, each
// position evaluated as the root of a search would be. The target is the
// result, or with --lambda L below 1 the blend L * result + (1 - L) *
// 1 / (1 + 10^(-KP p / 4)) of the result and the expectancy of the
// stronger player's score p; KP is the scale under which p predicts the
// results best unless --kp gives it, and positions without a score are
// left out. K is fitted to the target with the starting weights first
// (NAME=VALUE sets one of them, --hold NAME=VALUE sets one that the fit
// leaves as it is), then held. The starting weights are the standard ones,
// or with --fitted the fitted set that the EvalWeights setting plays, so
// that a refit starts where the tuned search stands. Every
// weight is moved a step up and down, the trials run in JOBS processes at
// once; the moves that lower the error are kept, and the steps are halved
// when none does. The weights are printed as they improve.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "control/input_move.h"
#include "eval/activity.h"
#include "eval/dyn_eval.h"
#include "eval/eval.h"
#include "eval/eval_tables.h"
#include "hash/keys.h"
#include "hash/tables.h"
#include "movegen/attacks.h"
#include "search/move_order.h"
#include "search/search.h"

namespace {

// A value the fit can move: a field of the weights, or a term outside
// them (the terms move only when named on the command line).
struct Knob {
    const char *name;
    int EvalWeights::*weight; // null for a term
    int EvalParams::*term;
    int step; // first step of the search
};

int *valueOf(EvalParams *p, const Knob &k) {
    return k.weight ? &(p->weights.*k.weight) : &(p->*k.term);
}

// A fit keeps every weight between a third and three times its standard
// value (a term with a standard value of 0 stays at 0 or above): game
// results correlate with features that do not cause them, such as an
// advanced king in the positions the winning side reaches, and unbounded
// weights learn those correlations.
bool withinBounds(int value, int standard) {
    if (standard == 0)
        return value >= 0;
    const int lo = standard > 0 ? standard / 3 : standard * 3;
    const int hi = standard > 0 ? standard * 3 : standard / 3;
    return value >= lo && value <= hi;
}

const Knob KNOBS[] = {
    {"pawnValue", &EvalWeights::pawnValue, nullptr, 4},
    {"knightValue", &EvalWeights::knightValue, nullptr, 8},
    {"bishopValue", &EvalWeights::bishopValue, nullptr, 8},
    {"rookValue", &EvalWeights::rookValue, nullptr, 12},
    {"queenValue", &EvalWeights::queenValue, nullptr, 24},
    {"pieceTable", &EvalWeights::pieceTable, nullptr, 20},
    {"pawnMiddle", &EvalWeights::pawnMiddle, nullptr, 20},
    {"pawnEnd", &EvalWeights::pawnEnd, nullptr, 20},
    {"kingMiddle", &EvalWeights::kingMiddle, nullptr, 20},
    {"kingEnd", &EvalWeights::kingEnd, nullptr, 20},
    {"rookFile", &EvalWeights::rookFile, nullptr, 4},
    {"outpost", &EvalWeights::outpost, nullptr, 4},
    {"bishopColour", &EvalWeights::bishopColour, nullptr, 2},
    {"development", &EvalWeights::development, nullptr, 4},
    {"kingRay", &EvalWeights::kingRay, nullptr, 4},
    {"storm", &EvalWeights::storm, nullptr, 4},
    {"tradeStep", &EvalWeights::tradeStep, nullptr, 4},
    {"passed", &EvalWeights::passed, nullptr, 20},
    {"connected", &EvalWeights::connected, nullptr, 20},
    {"supported", &EvalWeights::supported, nullptr, 20},
    {"candidate", &EvalWeights::candidate, nullptr, 20},
    {"doubled", &EvalWeights::doubled, nullptr, 20},
    {"rearmost", &EvalWeights::rearmost, nullptr, 4},
    {"rearmostOpen", &EvalWeights::rearmostOpen, nullptr, 4},
    {"bishopPair", &EvalWeights::bishopPair, nullptr, 8},
    {"shelterStep", &EvalWeights::shelterStep, nullptr, 4},
    {"shelterBase", &EvalWeights::shelterBase, nullptr, 12},
    {"noOwnPawn", &EvalWeights::noOwnPawn, nullptr, 12},
    {"noEnemyPawn", &EvalWeights::noEnemyPawn, nullptr, 12},
    {"rookShutIn", &EvalWeights::rookShutIn, nullptr, 12},
    {"shieldNear", &EvalWeights::shieldNear, nullptr, 8},
    {"shieldFar", &EvalWeights::shieldFar, nullptr, 8},
    {"attackScale", nullptr, &EvalParams::attackScale, 20},
    {"rookSeventh", nullptr, &EvalParams::rookSeventh, 4},
    {"mobility", nullptr, &EvalParams::mobility, 20},
    {"kingZone", nullptr, &EvalParams::kingZone, 20},
    {"threats", nullptr, &EvalParams::threats, 20},
    {"passedKing", nullptr, &EvalParams::passedKing, 20},
    {"passedPath", nullptr, &EvalParams::passedPath, 20},
    {"kingFiles", nullptr, &EvalParams::kingFiles, 4},
    {"passedMiddle", nullptr, &EvalParams::passedMiddle, 20},
    {"space", nullptr, &EvalParams::space, 2},
    {"undeveloped", nullptr, &EvalParams::undeveloped, 2},
    {"earlyQueen", nullptr, &EvalParams::earlyQueen, 2},
    {"middlePawnValue", nullptr, &EvalParams::middlePawnValue, 4},
    {"kingFileAttack", nullptr, &EvalParams::kingFileAttack, 4},
    {"rookFiles", nullptr, &EvalParams::rookFiles, 4},
};

struct Sample {
    std::string fen;
    double result;
    double target; // what the expectancy of the static score should meet
};

// ---- extract -------------------------------------------------------------

double resultValue(const std::string &text) {
    if (text == "1-0")
        return 1;
    if (text == "0-1")
        return 0;
    if (text == "1/2-1/2")
        return 0.5;
    return -1;
}

std::string headerValue(const std::string &line) {
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open)
        return "";
    return line.substr(open + 1, close - open - 1);
}

struct Game {
    std::string fen, white, black;
    double result = -1;
    std::vector<std::string> moves;
    std::vector<std::string> comments; // the first comment after each move
};

// The search score in pawns at the start of a move comment, "+0.54/11 0.8"
// or "-1.20/9", from the mover's view. Mate scores ("+M5/12", or the
// hundreds of pawns that engines report for a mate) are no evaluation
// to learn from and count as none.
bool commentScore(const std::string &comment, double *pawns) {
    constexpr double MATE_PAWNS = 100;
    const char *text = comment.c_str();
    while (*text == ' ' || *text == '\n')
        text++;
    if (*text != '+' && *text != '-' && (*text < '0' || *text > '9'))
        return false;
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '/' || !std::isfinite(value) || std::fabs(value) >= MATE_PAWNS)
        return false;
    *pawns = value;
    return true;
}

// Reads the games of a PGN text: headers, then the move text with move
// numbers and annotation marks dropped and the comment after each move
// kept beside it.
std::vector<Game> readGames(std::istream &in) {
    std::vector<Game> games;
    Game game;
    bool inMoves = false, inComment = false, commentTaken = false;
    std::string line, comment;
    auto finish = [&] {
        if (!game.moves.empty() && game.result >= 0)
            games.push_back(game);
        game = Game{};
        inMoves = false;
    };
    while (std::getline(in, line)) {
        if (!inComment && !line.empty() && line[0] == '[') {
            if (inMoves)
                finish();
            if (line.rfind("[FEN ", 0) == 0)
                game.fen = headerValue(line);
            if (line.rfind("[Result ", 0) == 0)
                game.result = resultValue(headerValue(line));
            if (line.rfind("[White ", 0) == 0)
                game.white = headerValue(line);
            if (line.rfind("[Black ", 0) == 0)
                game.black = headerValue(line);
            continue;
        }
        std::string word;
        for (std::size_t i = 0; i <= line.size(); i++) {
            const char c = i < line.size() ? line[i] : ' ';
            if (inComment) {
                if (c != '}') {
                    comment += i < line.size() ? c : ' ';
                    continue;
                }
                inComment = false;
                // A comment belongs to the move before it, the first one
                // only: a comment before the first move belongs to none.
                if (!commentTaken && !game.moves.empty()) {
                    game.comments.back() = comment;
                    commentTaken = true;
                }
                continue;
            }
            if (c == '{') {
                inComment = true;
                comment.clear();
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r') {
                word += c;
                continue;
            }
            if (word.empty())
                continue;
            inMoves = true;
            std::size_t dot = word.find_last_of('.');
            if (dot != std::string::npos)
                word = word.substr(dot + 1);
            if (!word.empty() && word[0] != '$' && resultValue(word) < 0 && word != "*") {
                game.moves.push_back(word);
                game.comments.emplace_back();
                commentTaken = false;
            }
            word.clear();
        }
    }
    finish();
    return games;
}

int extract(int argc, char **argv) {
    int first = 2;
    std::string scorer; // whose search scores go with the positions
    if (argc > 2 && std::strcmp(argv[2], "--scores-of") == 0) {
        if (argc < 4 || argv[3][0] == '\0')
            return 2;
        scorer = argv[3];
        first = 4;
    }
    if (argc < first + 2)
        return 2;
    std::ofstream out(argv[first]);
    if (!out) {
        std::fprintf(stderr, "kelvo-tune: cannot write %s\n", argv[first]);
        return 1;
    }
    std::set<std::string> seen;
    long games = 0, kept = 0, broken = 0;
    for (int a = first + 1; a < argc; a++) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::fprintf(stderr, "kelvo-tune: cannot read %s\n", argv[a]);
            return 1;
        }
        for (const Game &g : readGames(in)) {
            const bool scorerWhite = !scorer.empty() && g.white.find(scorer) != std::string::npos;
            const bool scorerBlack = !scorer.empty() && g.black.find(scorer) != std::string::npos;
            if (!scorer.empty() && !scorerWhite && !scorerBlack)
                continue;
            if (importEPD(g.fen.empty() ? INITIAL_POSITION : g.fen.c_str()) != 0) {
                broken++;
                continue;
            }
            games++;
            bool lastWasCapture = false;
            for (std::size_t i = 0; i < g.moves.size(); i++) {
                const std::string &text = g.moves[i];
                refreshMoveList();
                Move m;
                if (!findTypedMove(text.c_str(), &m)) {
                    std::fprintf(stderr, "%s: game %ld: no legal move %s\n", argv[a], games,
                                 text.c_str());
                    broken++;
                    break;
                }
                double score = 0;
                bool wanted = true;
                if (!scorer.empty()) {
                    const bool whiteMoves = board.sideToMove > 0;
                    wanted = (whiteMoves ? scorerWhite : scorerBlack) &&
                             commentScore(g.comments[i], &score);
                    if (!whiteMoves)
                        score = -score;
                }
                if (wanted && isQuiet(m) && !lastWasCapture && !inCheck(&board, board.sideToMove)) {
                    char epd[EPD_BUFFER_SIZE];
                    convert2EPD(&board, epd);
                    if (seen.insert(epd).second) {
                        out << epd << '|' << g.result;
                        if (!scorer.empty())
                            out << '|' << score;
                        out << '\n';
                        kept++;
                    }
                }
                lastWasCapture = m.isCapture;
                if (!roomForGameMove())
                    break;
                makeGameMove(m);
            }
        }
    }
    std::fprintf(stderr, "%ld games, %ld positions, %ld games broken off\n", games, kept, broken);
    return 0;
}

// ---- fit -----------------------------------------------------------------

std::vector<Sample> samples;

// Static score in pawns from white's view, the position set up as a root.
double staticScore(const Sample &s) {
    importEPD(s.fen.c_str());
    eval(&board);
    const int side = board.sideToMove;
    return board.undoTop->move.score + dynEval(&board) + side * SCORE_TOMOVE;
}

double expectancy(double score, double k) { return 1 / (1 + std::pow(10.0, -k * score / 4)); }

double error(const EvalParams &params, double k) {
    setEvalParams(params);
    double sum = 0;
    for (const Sample &s : samples) {
        const double d = s.target - expectancy(staticScore(s), k);
        sum += d * d;
    }
    return sum / static_cast<double>(samples.size());
}

// Errors of many parameter sets, computed in up to `jobs` processes.
std::vector<double> errors(const std::vector<EvalParams> &sets, double k, int jobs) {
    std::vector<double> result(sets.size(), 1e9);
    std::size_t next = 0;
    while (next < sets.size()) {
        std::vector<std::pair<pid_t, int>> running;
        std::vector<std::size_t> index;
        for (int j = 0; j < jobs && next < sets.size(); j++, next++) {
            int fds[2];
            if (pipe(fds) != 0)
                std::exit(1);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const double e = error(sets[next], k);
                if (write(fds[1], &e, sizeof e) != sizeof e)
                    _exit(1);
                _exit(0);
            }
            close(fds[1]);
            running.push_back({pid, fds[0]});
            index.push_back(next);
        }
        for (std::size_t r = 0; r < running.size(); r++) {
            double e = 1e9;
            if (read(running[r].second, &e, sizeof e) != sizeof e)
                e = 1e9;
            close(running[r].second);
            waitpid(running[r].first, nullptr, 0);
            result[index[r]] = e;
        }
    }
    return result;
}

void print(EvalParams p, double e) {
    std::printf("error %.7f\n", e);
    for (const Knob &k : KNOBS)
        std::printf("  %s=%d", k.name, *valueOf(&p, k));
    std::printf("\n");
    std::fflush(stdout);
}

const Knob *knobNamed(const std::string &name) {
    for (const Knob &k : KNOBS)
        if (name == k.name)
            return &k;
    return nullptr;
}

int fit(int argc, char **argv) {
    if (argc < 3)
        return 2;
    int jobs = 8;
    double lambda = 1, kp = 0; // kp 0: fitted to the results
    EvalParams params;
    // Terms outside the weights move only when named on the command line.
    std::set<const Knob *> namedTerms;
    // Held values stay as given, such as the terms a search preset plays
    // with, so that the weights are fitted to the evaluation that plays.
    std::set<const Knob *> heldKnobs;
    // The starting set first, so that the weights named beside it count
    // wherever they stand on the line.
    for (int a = 3; a < argc; a++)
        if (std::strcmp(argv[a], "--fitted") == 0)
            params.weights = FITTED_EVAL_WEIGHTS;
    for (int a = 3; a < argc; a++) {
        const std::string word = argv[a];
        if (word == "-j" && a + 1 < argc) {
            jobs = std::atoi(argv[++a]);
            continue;
        }
        if (word == "--lambda" && a + 1 < argc) {
            lambda = std::atof(argv[++a]);
            if (!(lambda >= 0 && lambda <= 1)) {
                std::fprintf(stderr, "kelvo-tune: --lambda must lie between 0 and 1\n");
                return 2;
            }
            continue;
        }
        if (word == "--kp" && a + 1 < argc) {
            kp = std::atof(argv[++a]);
            if (!(kp > 0)) {
                std::fprintf(stderr, "kelvo-tune: --kp must be above 0\n");
                return 2;
            }
            continue;
        }
        if (word == "--fitted")
            continue;
        const bool hold = word == "--hold" && a + 1 < argc;
        const std::string setting = hold ? argv[++a] : word;
        const std::size_t eq = setting.find('=');
        const Knob *knob = eq == std::string::npos ? nullptr : knobNamed(setting.substr(0, eq));
        if (!knob) {
            std::fprintf(stderr, "kelvo-tune: unknown weight %s\n", setting.c_str());
            return 2;
        }
        *valueOf(&params, *knob) = std::atoi(setting.c_str() + eq + 1);
        if (hold)
            heldKnobs.insert(knob);
        else if (!knob->weight)
            namedTerms.insert(knob);
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "kelvo-tune: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<double> scores; // the stronger player's, beside the samples
    std::string line;
    long unscored = 0;
    while (std::getline(in, line)) {
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        const double result = std::atof(line.c_str() + bar + 1);
        const std::size_t bar2 = line.find('|', bar + 1);
        if (lambda < 1 && bar2 == std::string::npos) {
            unscored++;
            continue;
        }
        samples.push_back({line.substr(0, bar), result, result});
        if (lambda < 1)
            scores.push_back(std::atof(line.c_str() + bar2 + 1));
    }
    if (unscored > 0)
        std::fprintf(stderr, "%ld positions without a score left out\n", unscored);
    if (samples.empty()) {
        std::fprintf(stderr, "kelvo-tune: no positions in %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%zu positions\n", samples.size());

    // The minimum of a function of one scale by golden-section search:
    // each step keeps one inner point and evaluates one new one.
    auto minimise = [](auto &&f) {
        constexpr double GOLDEN = 0.6180339887498949;
        double lo = 0.2, hi = 3.0;
        double a = hi - (hi - lo) * GOLDEN, b = lo + (hi - lo) * GOLDEN;
        double errorA = f(a), errorB = f(b);
        for (int i = 0; i < 16; i++) {
            if (errorA < errorB) {
                hi = b;
                b = a;
                errorB = errorA;
                a = hi - (hi - lo) * GOLDEN;
                errorA = f(a);
            } else {
                lo = a;
                a = b;
                errorA = errorB;
                b = lo + (hi - lo) * GOLDEN;
                errorB = f(b);
            }
        }
        return (lo + hi) / 2;
    };

    if (lambda < 1) {
        auto resultError = [&](double scale) {
            double sum = 0;
            for (std::size_t i = 0; i < samples.size(); i++) {
                const double d = samples[i].result - expectancy(scores[i], scale);
                sum += d * d;
            }
            return sum / static_cast<double>(samples.size());
        };
        if (kp == 0)
            kp = minimise(resultError);
        std::printf("Kp %.4f, error of the scores against the results %.7f, lambda %.2f\n", kp,
                    resultError(kp), lambda);
        for (std::size_t i = 0; i < samples.size(); i++)
            samples[i].target =
                lambda * samples[i].result + (1 - lambda) * expectancy(scores[i], kp);
    }

    // K on the starting weights.
    const double k = minimise([&](double scale) { return error(params, scale); });
    std::printf("K %.4f\n", k);
    double best = error(params, k);
    print(params, best);

    // The knobs of this fit, with their steps and standard values.
    struct Free {
        const Knob *knob;
        int step;
        int standard;
    };
    std::vector<Free> knobs;
    EvalParams standard;
    for (const Knob &k : KNOBS)
        if ((k.weight || namedTerms.count(&k)) && !heldKnobs.count(&k))
            knobs.push_back({&k, k.step, *valueOf(&standard, k)});

    for (int round = 0; round < 200; round++) {
        std::vector<EvalParams> trials;
        for (const Free &n : knobs)
            for (int sign : {1, -1}) {
                EvalParams p = params;
                *valueOf(&p, *n.knob) += sign * n.step;
                trials.push_back(p);
            }
        std::vector<double> e = errors(trials, k, jobs);
        for (std::size_t n = 0; n < knobs.size(); n++)
            for (int side = 0; side < 2; side++)
                if (!withinBounds(*valueOf(&trials[2 * n + side], *knobs[n].knob),
                                  knobs[n].standard))
                    e[2 * n + side] = 1e9;
        // Each knob's better direction, if it lowers the error.
        EvalParams all = params;
        int bestTrial = -1, improved = 0;
        for (std::size_t n = 0; n < knobs.size(); n++) {
            const int better = e[2 * n] <= e[2 * n + 1] ? 0 : 1;
            const double en = e[2 * n + better];
            if (en < best) {
                *valueOf(&all, *knobs[n].knob) = *valueOf(&trials[2 * n + better], *knobs[n].knob);
                improved++;
                if (bestTrial < 0 || en < e[bestTrial])
                    bestTrial = static_cast<int>(2 * n + better);
            }
        }
        if (improved == 0) {
            bool anyStep = false;
            for (Free &n : knobs)
                if (n.step > 1) {
                    n.step /= 2;
                    anyStep = true;
                }
            std::printf("round %d: no gain, steps halved\n", round);
            if (!anyStep)
                break;
            continue;
        }
        const double eAll = improved > 1 ? errors({all}, k, 1)[0] : 1e9;
        if (eAll < e[bestTrial]) {
            params = all;
            best = eAll;
        } else {
            params = trials[bestTrial];
            best = e[bestTrial];
        }
        std::printf("round %d: %d knobs better\n", round, improved);
        print(params, best);
    }
    print(params, best);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    initEval();
    initHash();
    allocHash(&pawnHash, 1 << 20);
    allocHash(&whiteHash, 1 << 20);
    allocHash(&blackHash, 1 << 20);
    if (argc >= 2 && std::strcmp(argv[1], "extract") == 0)
        return extract(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "fit") == 0)
        return fit(argc, argv);
    std::fprintf(stderr, "usage: kelvo-tune extract [--scores-of NAME] OUT GAMES.pgn ...\n"
                         "       kelvo-tune fit POSITIONS [-j JOBS] [--lambda L] [--kp KP]\n"
                         "                          [--fitted] [[--hold] NAME=VALUE ...]\n");
    return 2;
}
