#!/usr/bin/env bash
# Plays the shell sample by taps through its screens. The first run goes from the main menu into
# the first level, which wins by itself; the game-over screen's next-level button opens the second
# level, whose start screen waits for a tap on play. The second run continues at the third level,
# which ends on the fail screen: a tap there loses the level and the flow restarts it.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

# Main menu play at frame 20; game-over "Next level" once its buttons faded in; the level-start
# screen's play at frame 330.
first="$("$game" --data-dir "$data" --scene Shell --seconds 9 \
         --tap 20:540,960 --tap 240:540,760 --tap 330:540,660)"
expect "$first" "menu 'Main Menu(Clone)' open"
expect "$first" "[frame 21, 0.35 s] flow (open , Loading)"
expect "$first" "level 'levels/shell/first' started: 3 points and 1 tiers to win"
expect "$first" "menu 'Hud(Clone)' open"
expect "$first" "level 'levels/shell/first' won: score 3, tier 1"
expect "$first" "stored level 16778240: best score 3, tier 1; total score 3; next level 16779264"
expect "$first" "menu 'Game Over(Clone)' open"
expect "$first" "[frame 241, 4.02 s] flow (open , TimeScale)"
expect "$first" "level 'levels/shell/second' started: 5 points and 0 tiers to win"
expect "$first" "menu 'Level Start(Clone)' open"
expect "$first" "level 'levels/shell/second' won: score 5, tier 0"
expect "$first" "stored level 16779264: best score 5, tier 0; total score 8; next level 16780288"
expect "$first" "menu stack: Game Over(Clone)"
steps="$(grep -o 'flow ([a-zA-Z]* , [a-zA-Z]*)' <<<"$first" | head -12 | tr '\n' ';')"
want="flow (open , Loading);flow (popUntil , Null);flow (close , Level);flow (open , Level);"
want+="flow (close , Loading);flow (open , Hud);flow (open , Delay);flow (popUntil , Null);"
want+="flow (open , GameOver);flow (open , TimeScale);flow (popUntil , Null);flow (open , Loading);"
[ "$steps" = "$want" ] || { echo "steps: $steps" >&2; exit 1; }

# The fail screen opens at 1.6 s; a tap on it loses the level, which restarts.
second="$("$game" --data-dir "$data" --scene Shell --seconds 3.5 --tap 20:540,960 --tap 110:540,300)"
expect "$second" "shell context ready: next level 16780288, total score 8"
expect "$second" "menu 'Fail(Clone)' open"
expect "$second" "level 'levels/shell/third' lost: score 2, tier 0"
restarts="$(grep -c "level 'levels/shell/third' started" <<<"$second")"
[ "$restarts" = 2 ] || { echo "expected the third level twice, saw $restarts" >&2; exit 1; }
expect "$second" "menu stack: Hud(Clone)"
