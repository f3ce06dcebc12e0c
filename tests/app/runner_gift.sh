#!/usr/bin/env bash
# Plays the shell sample's first two levels by taps, as runner_flow.sh does: the gift bar on the
# game-over screen fills by half a bar a level, so the second game-over screen fills it and offers
# the gift, which a tap on its claim button collects.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

out="$("$game" --data-dir "$data" --scene Shell --seconds 11 \
       --tap 20:540,960 --tap 240:540,760 --tap 330:540,660 --tap 600:540,660)"
expect "$out" "gift bar: 0 -> 50 %"
expect "$out" "gift bar: 50 -> 100 %"
expect "$out" "menu 'Gift Collect(Clone)' open: the gift offers 'Hat'"
expect "$out" "[frame 601, 10.02 s] gift collected"
expect "$out" "menu stack: Game Over(Clone)"
bars="$(grep -c "gift bar:" <<<"$out")"
[ "$bars" = 2 ] || { echo "expected two steps of the gift bar, saw $bars" >&2; exit 1; }
