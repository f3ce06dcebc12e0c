#!/usr/bin/env bash
# Boots the runner twice on one new data folder: the first run creates the progress and opens the
# start menu, the second reads the progress the first one saved. Then it plays the liquid scene.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

# The first tap comes while the menu is still opening and is not interactable; the second clicks.
first="$("$game" --data-dir "$data" --frames 30 --tap 5:540,960 --tap 20:540,960)"
expect "$first" "save file ready: new progress created"
expect "$first" "volumes: music 1.00, effects 1.00, master 1.00"
expect "$first" "start-up extension 'Startup(Clone)' initialised"
expect "$first" "menu manager started"
expect "$first" "menu 'Start Menu(Clone)' open"
expect "$first" "menu stack: Start Menu(Clone)"
expect "$first" "[frame 21, 0.35 s] button 'Play' clicked"
clicks="$(grep -c "clicked" <<<"$first")"
[ "$clicks" = 1 ] || { echo "expected one click, saw $clicks" >&2; exit 1; }
test -s "$data/Progress/data" || { echo "no save file after the first run" >&2; exit 1; }

second="$("$game" --data-dir "$data" --frames 2)"
expect "$second" "save file ready: progress read from $data/Progress/data"

liquid="$("$game" --scene Liquid --frames 60)"
expect "$liquid" "loaded scene 'Liquid' (build index 3)"
expect "$liquid" "liquid: 300 particles, 128 x 128 colour map"
