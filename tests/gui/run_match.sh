#!/bin/bash
# Plays a short headless match of the engine against Fairy-Max under a real
# xboard and fails on any game that does not end by a chess result. With the
# protocol uci the engine is driven over UCI through xboard's UCI adaptor
# (polyglot), and the match also fails when its thinking never reached the GUI.
#
#   run_match.sh ENGINE OUTPUT_DIR [GAMES [xboard|uci]]
#
# The PGN (games.pgn) and xboard's debug log (xboard.log) stay in OUTPUT_DIR.
# Exit status 77 means the GUI or the opponent is not installed.

set -u

engine=$(readlink -f "$1")
outdir=$2
games=${3:-2}
protocol=${4:-xboard}

# Debian installs the games and their engines here.
export PATH="$PATH:/usr/games"

tools="xboard xvfb-run fairymax"
engine_protocol=()
if [ "$protocol" = uci ]; then
    tools="$tools polyglot"
    engine_protocol=(-fUCI)
fi
for tool in $tools; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

mkdir -p "$outdir" || exit 1
cd "$outdir" || exit 1
rm -f games.pgn xboard.log kelvo-out.txt

# Fairy-Max 5.0b crashes on about every second start when xboard sends it
# "computer"; the wrapper keeps that line from it.
cat >fairymax-filtered <<'WRAP'
#!/bin/bash
trap '' INT
sed -u '/^computer/d' | exec fairymax
WRAP
chmod +x fairymax-filtered

# The engine, run from a directory of its own so that its logs and book
# files stay out of the way.
mkdir -p engine-dir

timeout 600 xvfb-run -a xboard -noGUI -xexit \
    -fcp "$engine" "${engine_protocol[@]}" -fd "$PWD/engine-dir" \
    -scp "$PWD/fairymax-filtered" -sd "$PWD" \
    -mg "$games" -tc 0:20 -inc 0.2 -matchPause 1000 \
    -sgf games.pgn -xponder -autoCallFlag true \
    -debug -nameOfDebugFile xboard.log \
    -popupExitMessage false >xboard-out.txt 2>&1 &
match=$!
# Stopped from outside (a test timeout): take the GUI and engines along.
trap 'kill "$match" 2>/dev/null; exit 1' TERM INT
wait "$match"
status=$?
trap - TERM INT

if [ "$status" -ne 0 ]; then
    echo "FAIL: xboard ended with status $status"
    tail -n 20 xboard-out.txt
fi

fail=0
# xboard tells both engines how each game ended.
if [ -f xboard.log ]; then
    echo "Results sent by xboard:"
    grep -a '>first *: *result' xboard.log | sed 's/^[0-9]* *>first *: */  /'
fi
if [ ! -s games.pgn ]; then
    echo "FAIL: no games were saved"
    exit 1
fi

played=$(grep -c '^\[Result ' games.pgn)
if [ "$played" -ne "$games" ]; then
    echo "FAIL: $played of $games games were saved"
    fail=1
fi

# Every game ends with "{REASON} RESULT"; list them.
echo "Games:"
grep -E '^\[(White|Black|Result) ' games.pgn | paste - - - | sed 's/^/  /'
echo "Endings:"
reasons=$(grep -oE '\{[^}]*\} *(1-0|0-1|1/2-1/2|\*)' games.pgn)
echo "$reasons" | sed 's/^/  /'

if grep -qE '^\[Result "\*"\]' games.pgn; then
    echo "FAIL: a game has no result"
    fail=1
fi
if echo "$reasons" | grep -qiE 'on time|time forfeit|illegal|connection lost|error|crash|abort|exited|unfinished|disconnect|false (win|draw|claim)'; then
    echo "FAIL: a game did not end by a chess result"
    fail=1
fi

# Complaints in the debug log: what the engine under test answered with an
# error or an illegal-move message, and what xboard said about either engine.
if [ -f xboard.log ]; then
    complaints=$(grep -aiE '^[0-9]* *<first *: *(error|illegal move|tellusererror)|^[0-9]* *<first.*unknown command' xboard.log)
    if [ -n "$complaints" ]; then
        echo "FAIL: the engine reported errors:"
        echo "$complaints" | head -n 20 | cut -c1-160 | sed "s/^/  /"
        fail=1
    fi
    gui=$(grep -aiE 'illegal move|protocol error|crash|connection lost|time forfeit|timeout|not responding|feature.*(timeout|not)' xboard.log | grep -avE '^[0-9]* *[<>]second' | head -n 20)
    if [ -n "$gui" ]; then
        echo "Note: xboard's debug log mentions:"
        echo "$gui" | sed 's/^/  /'
    fi
    opponent=$(grep -aiE '^[0-9]* *<second *: *(error|illegal move)' xboard.log | head -n 5)
    if [ -n "$opponent" ]; then
        echo "Note: the opponent reported:"
        echo "$opponent" | sed 's/^/  /'
    fi
else
    echo "FAIL: xboard wrote no debug log"
    fail=1
fi

# Over UCI the adaptor turns the engine's info lines into thinking output.
if [ "$protocol" = uci ] && [ -f xboard.log ]; then
    thinking=$(grep -acE '^[0-9]* *<first *: *[0-9]+ +[-+]?[0-9]+ +[0-9]+ +[0-9]+ ' xboard.log)
    echo "Thinking lines of the engine: $thinking"
    if [ "$thinking" -eq 0 ]; then
        echo "FAIL: no thinking of the engine reached xboard"
        fail=1
    fi
fi

[ "$status" -eq 0 ] || fail=1
[ "$fail" -eq 0 ] && echo "PASS: $played games ended by a chess result"
exit "$fail"
