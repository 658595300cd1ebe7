/*
 * Runs the full-screen console on one thread: screenTurn waits for a key, handleKey acts on it and
 * redraw paints the result. The search thread does not touch curses; it queues text in
 * pendingLines under thinkingMutex and publishes its current moves through clockReadHook, and the
 * next redraw picks both up. Signals set a flag that screenTurn turns into hooks.quit. startScreen
 * has to succeed before a turn is run, layOut rebuilds the windows after a change of size, and
 * leaveScreen puts the terminal back, after which the window pointers are null.
 */
#include "display/screen.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "control/engine.h"
#include "control/input_move.h"
#include "display/node_browser.h"
#include "display/thinking.h"
#include "display/windows.h"
#include "search/clock_check.h"
#include "search/options.h"

WINDOW *lineWnd = nullptr, *statWnd = nullptr, *inputWnd = nullptr, *boardWnd = nullptr,
       *moveWnd = nullptr, *nodeWnd = nullptr;

namespace {

constexpr std::size_t INPUT_SIZE = 256;
// A line holds at most this many characters; the last one typed runs it.
constexpr std::size_t MAX_INPUT_CHARS = 254;
constexpr std::size_t RESPONSE_SIZE = 256;
// Thinking lines kept for the line window: it shows only its last rows, so
// older lines are dropped when the search posts faster than the screen
// draws, and the same number is replayed after a change of size.
constexpr std::size_t KEPT_THINKING_LINES = 64;
constexpr int ESCAPE_DELAY_MS = 25;
constexpr int HALF_DELAY_TENTHS = 1;
constexpr int CLOCK_TEXT_SIZE = 32;
constexpr int CLOCK_COLUMN = 2;
constexpr int CLOCK_ROW_BASE = 10;
constexpr const char *PROMPT = "kelvo: ";
constexpr const char *TOO_SMALL_TEXT = "terminal too small (77x32)";
constexpr int DELETE_CHAR = 127;
constexpr int CONTROL_H = 8;

SCREEN *terminal = nullptr;
bool active = false;
bool tooSmall = false;
ScreenHooks hooks{};

char input[INPUT_SIZE];
// input holds inputLength characters with a zero after them; the edits in handleKey and
// runInputLine keep both in step, since the prompt and the command read it as a string.
std::size_t inputLength = 0;

// Lines posted by the search thread, waiting for the next redraw.
std::mutex thinkingMutex;
std::deque<std::string> pendingLines;
// Lines already drawn, for a new line window after a change of size.
std::deque<std::string> drawnLines;

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onSignal(int) { interrupted.store(true); }

void setSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

// Called on the search thread: the text is only queued, never drawn there.
void queueThinkingLine(const char *line) {
    std::lock_guard<std::mutex> lock(thinkingMutex);
    pendingLines.emplace_back(line);
    while (pendingLines.size() > KEPT_THINKING_LINES)
        pendingLines.pop_front();
}

void publishBoardLine() { publishSearchLine(&board); }

void keepDrawn(const std::string &line) {
    drawnLines.push_back(line);
    while (drawnLines.size() > KEPT_THINKING_LINES)
        drawnLines.pop_front();
}

// Swapping the queue out keeps the lock short, so the search thread does not wait while curses
// writes. Lines are kept even without a window, and layOut replays them once there is one.
void drawThinkingLines() {
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(thinkingMutex);
        lines.swap(pendingLines);
    }
    for (const std::string &line : lines) {
        if (lineWnd)
            waddstr(lineWnd, line.c_str());
        keepDrawn(line);
    }
}

void deleteWindows() {
    for (WINDOW **w : {&lineWnd, &statWnd, &inputWnd, &boardWnd, &moveWnd, &nodeWnd}) {
        if (*w)
            delwin(*w);
        *w = nullptr;
    }
}

WINDOW *makeWindow(int rows, int columns, int top, int left) {
    WINDOW *w = newwin(rows, columns, top, left);
    if (w)
        wbkgd(w, COLOR_PAIR(1) | ' ');
    return w;
}

// The layout needs the minimum size: at 77 by 32 the line window gets 32 - 31 = 1 row and the node
// window 77 - 76 = 1 column. One less would give newwin a size of 0, which it takes as reaching to
// the screen's edge.
void layOut() {
    deleteWindows();
    wbkgd(stdscr, COLOR_PAIR(1) | ' ');
    werase(stdscr);
    tooSmall = COLS < SCREEN_MIN_COLUMNS || LINES < SCREEN_MIN_LINES;
    if (tooSmall) {
        mvwaddnstr(stdscr, 0, 0, TOO_SMALL_TEXT, COLS);
        wnoutrefresh(stdscr);
        doupdate();
        return;
    }
    wnoutrefresh(stdscr);
    lineWnd = makeWindow(LINES - 31, COLS - 20, 29, 0);
    statWnd = makeWindow(28, 59, 0, 0);
    inputWnd = makeWindow(2, COLS, LINES - 2, 0);
    boardWnd = makeWindow(16, 16, 0, COLS - 16);
    moveWnd = makeWindow(LINES - 18, 20, 18, COLS - 20);
    nodeWnd = makeWindow(18, COLS - 76, 0, 60);
    if (!lineWnd || !statWnd || !inputWnd || !boardWnd || !moveWnd || !nodeWnd) {
        deleteWindows();
        tooSmall = true;
        mvwaddnstr(stdscr, 0, 0, TOO_SMALL_TEXT, COLS);
        wnoutrefresh(stdscr);
        doupdate();
        return;
    }
    // With scrolling on, text past the last row pushes older rows out, so the replay ends with the
    // newest lines visible.
    scrollok(lineWnd, TRUE);
    for (const std::string &line : drawnLines)
        waddstr(lineWnd, line.c_str());
    // redraw leaves the node window out, so a new one has to be filled here.
    printNode(nodeWnd);
}

// Sequences that terminals send for keypad Enter, Home and End whether or
// not their terminal description names them.
void addCommonKeys() {
    const struct {
        const char *sequence;
        int key;
    } keys[] = {
        {"\033OM", KEY_ENTER}, {"\033[1~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[F", KEY_END},   {"\033OF", KEY_END},
    };
    for (const auto &k : keys)
        if (key_defined(k.sequence) <= 0)
            define_key(k.sequence, k.key);
}

void runInputLine() {
    char line[INPUT_SIZE];
    // The copy includes the ending zero. The buffer is emptied before the command runs, so the
    // line handed over does not depend on input.
    std::memcpy(line, input, inputLength + 1);
    inputLength = 0;
    input[0] = 0;
    hooks.runLine(line);
}

// The book keys change the book that a search may be reading: the search
// stops first (the engine's own move is kept and played), and analysis
// starts again afterwards.
void changeBook(bool (*change)(std::string *message), const char *reply) {
    // Read before the search is stopped, because stopped() would no longer tell whether analysis
    // was running.
    const bool analysing = mode == MODE_ANALYZE && !stopped();
    unPonder();
    stopKeepingResult();
    std::string message;
    hooks.say(change(&message) ? reply : message.c_str());
    copyBoard();
    if (analysing && !positionInvalid) {
        searchFini = false;
        start();
    }
}

void handleKey(int key) {
    switch (key) {
    case ERR:
        return;
    case KEY_RESIZE:
        layOut();
        return;
    case KEY_LEFT:
        leftNode();
        return;
    case KEY_RIGHT:
        rightNode(hooks.say);
        return;
    case KEY_UP:
        upNode();
        return;
    case KEY_DOWN:
        downNode();
        return;
    case KEY_HOME:
        changeBook(addPos, "position added");
        return;
    case KEY_END:
        changeBook(delPos, "position deleted");
        return;
    case KEY_BACKSPACE:
    case DELETE_CHAR:
    case CONTROL_H:
        if (inputLength)
            input[--inputLength] = 0;
        return;
    case '\n':
    case '\r':
    case KEY_ENTER:
        runInputLine();
        return;
    default:
        break;
    }
    // Other key codes name keys this console has no use for.
    if (key < 0 || key > 255)
        return;
    input[inputLength++] = static_cast<char>(key);
    input[inputLength] = 0;
    // The character that makes 254 runs the line at once, so the ending zero is written at index
    // 254 at most, inside the 256 bytes.
    if (inputLength == MAX_INPUT_CHARS)
        runInputLine();
}

// The response text on one row: line ends become blanks, the ones around
// it are dropped.
void drawResponse(const char *text) {
    // For example "\nadded\nok\n" becomes "added ok": the first line end is skipped, the middle
    // one turns into a blank and the last one is trimmed.
    while (*text == '\n')
        ++text;
    char row[RESPONSE_SIZE];
    std::size_t n = 0;
    for (; text[n] && n + 1 < sizeof row; ++n)
        row[n] = text[n] == '\n' ? ' ' : text[n];
    while (n && row[n - 1] == ' ')
        --n;
    row[n] = 0;
    wattrset(inputWnd, COLOR_PAIR(2));
    mvwaddnstr(inputWnd, 0, 0, row, COLS);
    wattrset(inputWnd, COLOR_PAIR(1));
}

void drawPrompt() {
    // One column is left for the cursor. At 77 columns the 7 characters of the prompt leave room
    // for 69, so of 80 typed characters the first 11 are hidden and the end stays in view.
    const int room = COLS - static_cast<int>(std::strlen(PROMPT)) - 1;
    const char *shown = input;
    if (room > 0 && static_cast<int>(inputLength) > room)
        shown = input + inputLength - room;
    mvwprintw(inputWnd, 1, 0, "%s", PROMPT);
    waddnstr(inputWnd, shown, room > 0 ? room : 0);
}

void redraw() {
    // Done before the size check so that queued lines move to drawnLines even while nothing can be
    // shown.
    drawThinkingLines();
    if (tooSmall)
        return;
    displayBoard(boardWnd);
    printStats(statWnd);
    char clock[CLOCK_TEXT_SIZE];
    for (int side : {-1, 1}) {
        clockText(clockRemaining(side), clock, sizeof clock);
        mvwaddstr(boardWnd, side + CLOCK_ROW_BASE, CLOCK_COLUMN, clock);
    }
    werase(inputWnd);
    char response[RESPONSE_SIZE];
    hooks.readResponse(response, sizeof response);
    drawResponse(response);
    drawPrompt();
    printMoveList(moveWnd);
    // inputWnd comes last because doupdate leaves the cursor where the last refreshed window has
    // it, here behind the typed text.
    for (WINDOW *w : {moveWnd, lineWnd, boardWnd, statWnd, inputWnd})
        wnoutrefresh(w);
    doupdate();
}

} // namespace

bool startScreen(const ScreenHooks &screenHooks) {
    if (active)
        return true;
    if (!isatty(0) || !isatty(1))
        return false;
    // newterm reports failure with null, where initscr would end the program; the console can then
    // go on in line mode.
    terminal = newterm(nullptr, stdout, stdin);
    if (!terminal)
        return false;
    set_term(terminal);
    hooks = screenHooks;
    if (has_colors()) {
        start_color();
        init_pair(1, COLOR_WHITE, COLOR_BLACK);
        init_pair(2, COLOR_RED, COLOR_WHITE);
        init_pair(3, COLOR_BLACK, COLOR_RED);
        init_pair(4, COLOR_BLACK, COLOR_YELLOW);
        init_pair(5, COLOR_WHITE, COLOR_RED);
        init_pair(6, COLOR_WHITE, COLOR_YELLOW);
    }
    noecho();
    keypad(stdscr, TRUE);
    addCommonKeys();
    halfdelay(HALF_DELAY_TENTHS);
    set_escdelay(ESCAPE_DELAY_MS);
    active = true;
    // With xboardMode off, postLines sends its reports to lineWindowSink instead of standard
    // output, where they would break up the picture.
    flags.xboardMode = false;
    setSignals(onSignal);
    lineWindowSink = queueThinkingLine;
    clockReadHook = publishBoardLine;
    installBrowserHooks();
    layOut();
    copyBoard();
    redraw();
    return true;
}

bool screenActive() { return active; }

void screenTurn() {
    if (interrupted)
        hooks.quit();
    int key = wgetch(stdscr);
    handleKey(key);
    // The command just run may have called leaveScreen, and then there are no windows to draw in.
    if (!active)
        return;
    if (interrupted)
        hooks.quit();
    redraw();
}

void leaveScreen() {
    if (!active)
        return;
    active = false;
    flags.xboardMode = true;
    shownPositionHook = nullptr;
    ponderStartHook = nullptr;
    ponderHitHook = nullptr;
    deleteWindows();
    endwin();
    delscreen(terminal);
    terminal = nullptr;
    std::fflush(stdout);
    setSignals(SIG_DFL);
}

void showSearchedBoard() {
    if (!active || tooSmall)
        return;
    static ShownGame searched;
    takeShownGame(&board, &searched);
    showGame(searched);
    displayBoard(boardWnd);
    printStats(statWnd);
    printMoveList(moveWnd);
    drawThinkingLines();
    // inputWnd is left out, so the text that showProgress put there stays.
    for (WINDOW *w : {moveWnd, lineWnd, boardWnd, statWnd})
        wnoutrefresh(w);
    doupdate();
}

void showProgress(const char *text) {
    // On a screen too small for windows nothing is printed, since plain output would land in the
    // middle of the curses display.
    if (active && inputWnd) {
        wmove(inputWnd, 1, 0);
        wclrtoeol(inputWnd);
        waddnstr(inputWnd, text, COLS);
        wrefresh(inputWnd);
    } else if (!active) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
}
