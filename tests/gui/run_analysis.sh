#!/bin/bash
# Analyses a short game under a real headless xboard (its "analyze file"
# mode steps through the moves and asks for status lines with ".") and
# fails when the engine complains, falls silent or answers a move.
#
#   run_analysis.sh ENGINE OUTPUT_DIR
#
# xboard's debug log (xboard.log) stays in OUTPUT_DIR.
# Exit status 77 means the GUI is not installed.

set -u

engine=$(readlink -f "$1")
outdir=$2
export PATH="$PATH:/usr/games"

for tool in xboard xvfb-run; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

mkdir -p "$outdir/engine-dir" || exit 1
cd "$outdir" || exit 1
rm -f xboard.log

cat >game.pgn <<'PGN'
[Event "analysis"]
[White "White"]
[Black "Black"]
[Result "*"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *
PGN

# Six moves, one every second; xboard keeps analysing the last position
# until it is stopped, so the session has a time limit of its own.
timeout 20 xvfb-run -a xboard -noGUI -fcp "$engine" -fd "$PWD/engine-dir" \
    -lgf game.pgn -initialMode AnalyzeFile -timeDelay 1 \
    -debug -nameOfDebugFile xboard.log -popupExitMessage false >xboard-out.txt 2>&1 &
session=$!
trap 'kill "$session" 2>/dev/null; exit 1' TERM INT
wait "$session"
trap - TERM INT

if [ ! -f xboard.log ]; then
    echo "FAIL: xboard wrote no debug log"
    cat xboard-out.txt
    exit 1
fi

fail=0
moves=$(grep -acE '^[0-9]+ >first : [a-h][1-8][a-h][1-8]' xboard.log)
# xboard may still ask once after it has left the analysis; that one does
# not count.
asked=$(awk '/>first : exit$/ { exit } />first : \.$/ { n++ } END { print n + 0 }' xboard.log)
answered=$(grep -acE '^[0-9]+ <first : stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+' xboard.log)
lines=$(grep -acE '^[0-9]+ <first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ' xboard.log)
echo "moves sent: $moves, status requests: $asked, status lines: $answered, thinking lines: $lines"

if ! grep -aq '>first : analyze' xboard.log; then
    echo "FAIL: xboard did not start the analysis"
    fail=1
fi
if [ "$moves" -lt 6 ]; then
    echo "FAIL: xboard sent $moves of the game's 6 moves"
    fail=1
fi
if [ "$asked" -lt 3 ] || [ "$answered" -lt "$asked" ]; then
    echo "FAIL: $answered status lines for $asked requests"
    fail=1
fi
# Every position of the game was analysed: a thinking line follows each move.
unanswered=$(awk '/>first : [a-h][1-8][a-h][1-8]/ { waiting = 1; next }
                  waiting && /<first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ / { waiting = 0 }
                  END { print waiting + 0 }' xboard.log)
if [ "$unanswered" -ne 0 ]; then
    echo "FAIL: the last position got no thinking line"
    fail=1
fi
complaints=$(grep -aiE '^[0-9]* *<first *: *(error|illegal move|tellusererror|move )|^[0-9]* *<first.*unknown command' xboard.log)
if [ -n "$complaints" ]; then
    echo "FAIL: the engine answered with:"
    echo "$complaints" | head -n 20 | cut -c1-160 | sed 's/^/  /'
    fail=1
fi
if grep -aqiE 'failed to start|connection lost|not responding' xboard.log xboard-out.txt; then
    echo "FAIL: xboard lost the engine"
    fail=1
fi

[ "$fail" -eq 0 ] && echo "PASS: the analysis followed all $moves moves"
exit "$fail"
