#!/usr/bin/env bash
# Plays the neighbourhood street of the cargo game through the cargo scene's screen flow, which
# finds it in the cargo level set: the street starts with its navigation mesh, the player stands
# where the level places it, both houses are for sale at the prices their pads show (the first one free) and
# nothing is finished yet, so no house pays idle cash and the guide arrow points nowhere.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

out="$("$game" --data-dir "$data" --scene Cargo --level levels/cargo/street --seconds 3 2>/dev/null)"
expect "$out" "level 'levels/cargo/street' started"
expect "$out" "navigation mesh: placed"
expect "$out" "street: the player stands at (0.00, 0.03, -6.00)"
expect "$out" "street house 0: for sale, price 0, not finished, no idle cash"
expect "$out" "street house 1: for sale, price 400, not finished, no idle cash"
expect "$out" 'street house 1: its pad shows "400"'
expect "$out" "street: no arrow"
expect "$out" "publisherAnalytics.Event(player_entered_neighborhood"
