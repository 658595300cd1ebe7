#!/bin/sh
# kelvo-tune fit starts from the standard weights, or with --fitted from
# the fitted set; a weight named on the line overrides either, before or
# after the switch.
set -eu
tune=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cat > positions.txt <<'POS'
rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3|1
r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -|0
rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3|0.5
POS

# The weights the fit starts from: the first line of weights it prints.
start() {
    "$tune" fit positions.txt -j 1 "$@" 2>/dev/null | grep -m1 'knightValue='
}

start | grep -q ' knightValue=176  bishopValue=192 '
start --fitted | grep -q ' knightValue=216  bishopValue=224 '
start knightValue=200 --fitted | grep -q ' knightValue=200  bishopValue=224 '
start --fitted knightValue=200 | grep -q ' knightValue=200  bishopValue=224 '
