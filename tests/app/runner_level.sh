#!/usr/bin/env bash
# Plays the shell sample's first level twice on one new data folder: the first run starts a new
# progress at the start level and stores the win, the second reads it back and adds the best
# score to the total again. The content reads without a fault; a level without a shell scene, or
# a missing level, is refused.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

first="$("$game" --data-dir "$data" --scene Shell --level levels/shell/first)"
expect "$first" "shell context ready: next level 16778240, total score 0"
expect "$first" "level 'levels/shell/first' started: 3 points and 1 tiers to win"
expect "$first" "level 'levels/shell/first' won: score 3, tier 1"
expect "$first" "stored level 16778240: best score 3, tier 1; total score 3; next level 16779264"

second="$("$game" --data-dir "$data" --scene Shell --level levels/shell/first)"
expect "$second" "shell context ready: next level 16779264, total score 3"
expect "$second" "total score 6"

# Every content file reads, the sample item set and the catalogue among them.
check="$("$game" --check)"
expect "$check" "content files checked, 0 faulty"

if "$game" --data-dir "$data" --level levels/shell/first --frames 1 >/dev/null 2>&1; then
    echo "a level was accepted without a shell scene" >&2
    exit 1
fi
if "$game" --data-dir "$data" --scene Shell --level levels/none --frames 1 >/dev/null 2>&1; then
    echo "a missing level was accepted" >&2
    exit 1
fi
