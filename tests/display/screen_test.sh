#!/usr/bin/env bash
# Drives the engine's full-screen console in a tmux terminal the way a
# person does: keys in, screen contents out.
#   screen_test.sh ENGINE SCENARIO
# Every scenario runs in a fresh directory on a tmux server of its own;
# sanitizer reports of the engine go to files there and fail the test.
set -uo pipefail

engine=$(realpath "$1")
scenario=$2

command -v tmux >/dev/null || { echo "tmux not installed"; exit 77; }

work=$(mktemp -d)
socket="kelvo-screen-$$"
session=engine
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

# Sanitized builds are several times slower.
patience=${SCREEN_TEST_PATIENCE:-40}

fail() {
    echo "FAIL ($scenario): $*"
    echo "---- screen ----"
    tmux -L "$socket" capture-pane -p -t "$session" 2>/dev/null
    cat "$work"/sanitizer* 2>/dev/null
    exit 1
}

start_engine() { # columns rows [engine words...]
    local columns=$1 rows=$2
    shift 2
    tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x "$columns" -y "$rows" -c "$work" \
        "env TERM=screen-256color TSAN_OPTIONS='halt_on_error=1 log_path=$work/sanitizer' \
         ASAN_OPTIONS='detect_leaks=0 log_path=$work/sanitizer' \
         UBSAN_OPTIONS='halt_on_error=1 log_path=$work/sanitizer' \
         $engine $*; echo ENGINE-EXIT-\$?; sleep 60"
    tmux -L "$socket" set-option -t "$session" remain-on-exit on >/dev/null
}

screen_text() { tmux -L "$socket" capture-pane -p -t "$session"; }
keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
literal() { tmux -L "$socket" send-keys -t "$session" -l "$1"; }

# Waits until the screen matches the extended regular expression.
wait_for() {
    local pattern=$1 deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        screen_text | grep -Eq -- "$pattern" && return 0
        sleep 0.2
    done
    fail "screen never showed /$pattern/"
}

# Row of the move window (its 20 columns at the right edge) on screen row n.
move_row() { screen_text | sed -n "$1p" | cut -c$(( $(tmux -L "$socket" display -p -t "$session" '#{pane_width}') - 19 ))-; }

check_sanitizer() {
    if compgen -G "$work/sanitizer*" >/dev/null; then
        cat "$work"/sanitizer*
        fail "sanitizer report"
    fi
}

started_screen() {
    start_engine 160 48 "$@"
    wait_for '^kelvo:'
}

case $scenario in
initial)
    started_screen
    text=$(screen_text)
    grep -q 'r n b q k b n r' <<<"$text" || fail "no black back rank"
    grep -q 'R N B Q K B N R' <<<"$text" || fail "no white back rank"
    [ "$(grep -c '    0:05:00' <<<"$text")" = 2 ] || fail "both clocks at 0:05:00"
    grep -q '^Pos: ' <<<"$text" || fail "no statistics"
    # The node window (columns 61..144) lists the 20 moves, no values yet.
    nodes=$(cut -c61-144 <<<"$text" | head -18 | grep -oE '[NBRQK]?[a-h][1-8]-[a-h][1-8]' | wc -l)
    [ "$nodes" = 20 ] || fail "node window shows $nodes moves"
    # Squares in colour: red and yellow backgrounds.
    colours=$(tmux -L "$socket" capture-pane -p -e -t "$session" | head -8)
    grep -q $'\e\[[0-9;]*41m' <<<"$colours" || fail "no red squares"
    grep -q $'\e\[[0-9;]*43m' <<<"$colours" || fail "no yellow squares"
    ;;
move)
    started_screen
    for word in nobook 'st 1'; do
        literal "$word"
        keys Enter
    done
    literal 'e2e4'
    keys Enter
    wait_for 'move e2e4 accepted'
    # The engine's answer: its move in the move window's first row.
    wait_for '1\. e2-e4    [NBRQK]?[a-h][1-8]'
    wait_for '^ ?[0-9]+\.0 [-+ ]'
    check_sanitizer
    ;;
browse)
    started_screen
    literal 'force'
    keys Enter
    # Down twice selects the third move of the list; Right plays it.
    third=$(screen_text | cut -c61-84 | sed -n 3p | grep -oE '[NBRQK]?[a-h][1-8]-[a-h][1-8]')
    keys Down Down Right
    wait_for "1\. $third"
    keys Down Right
    wait_for "1\. $third +[NBRQK]?[a-h][1-8]-"
    keys Left
    wait_for "1\. $third *$"
    [ -z "$(move_row 20 | tr -d ' ')" ] || fail "second row of the move window not blank"
    # The first move made cannot be taken back with the key.
    keys Left
    sleep 0.5
    screen_text | grep -Eq "1\. $third" || fail "first move taken back"
    ;;
search-keys)
    # Keys while the engine analyses: the browser stops the search first.
    started_screen
    literal 'analyze'
    keys Enter
    wait_for '^ ?[0-9]+\.0 '
    for _ in 1 2 3; do
        keys Down Down Right
        sleep 0.3
        literal 'analyze'
        keys Enter
        sleep 0.5
        keys Left Up
        sleep 0.3
    done
    literal 'quit'
    keys Enter
    wait_for 'ENGINE-EXIT-0'
    check_sanitizer
    ;;
book)
    # Home adds the shown position to the book: here the one after
    # 1. h4 a5 2. h5, which no ordinary book holds.
    started_screen
    for word in force h2h4 a7a5 h4h5; do
        literal "$word"
        keys Enter
    done
    wait_for '2\. h4-h5'
    keys Home
    wait_for 'position added'
    [ -f newbook.bin ] || fail "no newbook.bin"
    cp newbook.bin openings.bin
    book_size=$(stat -c %s openings.bin)
    tmux -L "$socket" kill-server
    socket="$socket-again"
    started_screen
    for word in force h2h4 a7a5; do
        literal "$word"
        keys Enter
    done
    wait_for 'h4-h5 book: \+0\.00'
    literal 'h4h5'
    keys Enter
    keys Home
    wait_for 'position added'
    [ "$(stat -c %s newbook.bin)" = $((book_size + 16)) ] || fail "newbook.bin not one record longer than the book"
    cp newbook.bin saved.bin
    keys End
    wait_for 'position deleted'
    cmp -s newbook.bin saved.bin || fail "End changed newbook.bin"
    ;;
xboard)
    started_screen
    literal 'xboard'
    keys Enter
    wait_for 'Kelvo is running now in xboard mode'
    literal 'ping 4'
    keys Enter
    wait_for '^pong 4'
    literal 'quit'
    keys Enter
    wait_for 'ENGINE-EXIT-0'
    ;;
long-line)
    # 300 characters: the first 254 run as one line, the rest stays typed.
    started_screen
    literal "ping 7$(printf '%248s' '')$(printf 'z%.0s' $(seq 46))"
    wait_for 'pong 7'
    screen_text | grep -Eq "^kelvo: z{46} *$" || fail "the rest of the line is not on the prompt"
    ;;
editing)
    started_screen
    literal 'pinf'
    keys BSpace
    literal 'g 5'
    keys Enter
    wait_for 'pong 5'
    # Keypad Enter ends a line; an unbound key types nothing.
    literal 'ping 6'
    keys DC KPEnter
    wait_for 'pong 6'
    literal 'ping 8'
    keys C-h
    literal '9'
    keys Enter
    wait_for 'pong 9'
    ;;
resize)
    start_engine 80 24
    wait_for 'terminal too small \(77x32\)'
    tmux -L "$socket" resize-window -t "$session" -x 60 -y 20
    sleep 0.5
    wait_for 'terminal too small'
    tmux -L "$socket" resize-window -t "$session" -x 160 -y 48
    wait_for '^kelvo:'
    wait_for 'r n b q k b n r'
    literal 'ping 3'
    keys Enter
    wait_for 'pong 3'
    ;;
file-input)
    # Standard output is the terminal, standard input is not: lines, no
    # screen, and the end of the input ends the engine.
    printf 'ping 5\n' >commands.txt
    start_engine 160 48 '<' commands.txt
    wait_for 'ENGINE-EXIT-0'
    text=$(screen_text)
    grep -q '^pong 5' <<<"$text" || fail "no reply in line mode"
    grep -q 'kelvo:' <<<"$text" && fail "the screen was opened"
    tmux -L "$socket" kill-server
    socket="$socket-again"
    start_engine 160 48 '<' /dev/null
    wait_for 'ENGINE-EXIT-0'
    ;;
interrupt)
    started_screen
    keys C-c
    wait_for 'ENGINE-EXIT-0'
    ;;
*)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
check_sanitizer
echo "ok ($scenario)"
