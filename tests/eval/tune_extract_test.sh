#!/bin/sh
# kelvo-tune extract --scores-of: the search score of the named player's
# move comment goes with the position it moved from, in white's view;
# moves without a score, with a mate score or by the other player add no
# position, and without the option the output keeps its old form.
set -eu
tune=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cat > games.pgn <<'PGN'
[Event "Scored game"]
[White "Alpha 1.0"]
[Black "Beta 2.0"]
[Result "1-0"]

{a comment before the first move}
1. e4 {+0.54/11 0.8} e5 {-1.20/9} 2. Nf3 {+M5/12} Nc6 {+1000.02/3 0.1}
3. Bb5 a6 {+0.10/
8 0.3} 4. Ba4 {+25.00/10} {a second comment} Nf6 {garbage} 5. O-O 1-0

[Event "Other players"]
[White "Gamma"]
[Black "Delta"]
[Result "0-1"]

1. d4 {+0.20/8} d5 {+0.30/8} 0-1
PGN

cat > alpha.expected <<'OUT'
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -|1|0.54
r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -|1|25
OUT
cat > beta.expected <<'OUT'
rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3|1|1.2
r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -|1|-0.1
OUT

"$tune" extract --scores-of Alpha alpha.txt games.pgn
diff alpha.expected alpha.txt
"$tune" extract --scores-of Beta beta.txt games.pgn
diff beta.expected beta.txt

# Without the option: every quiet position of both games, results only.
"$tune" extract all.txt games.pgn
test "$(wc -l < all.txt)" -eq 10
test "$(grep -c '|.*|' all.txt || true)" -eq 0
grep -qx 'rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3|0' all.txt

# A file that cannot be read is an error, not an empty extract.
if "$tune" extract none.txt missing.pgn 2>/dev/null; then exit 1; fi
