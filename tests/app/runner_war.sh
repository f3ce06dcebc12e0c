#!/usr/bin/env bash
# Plays the sample battle twice, on its own as a level the shell catalogue does not list: its
# yard is baked, the three units of team 0 beat the two of team 1, and both runs end alike, hit
# points included.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

battle() { "$game" --data-dir "$data/$1" --scene Shell --level levels/war --seconds 20 2>/dev/null; }
first="$(battle first)"
expect "$first" "level 'levels/war' is not in the catalogue: it plays outside the screen flow"
expect "$first" "navigation mesh: placed"
expect "$first" "war: team 0 has 3 of 3 units standing (hit points "
expect "$first" "war: team 1 has 0 of 2 units standing (hit points 0, 0)"
expect "$first" "war: team 0 stands alone"

second="$(battle second)"
if [ "$(grep '^war:' <<<"$first")" != "$(grep '^war:' <<<"$second")" ]; then
    echo "two runs of the battle ended differently" >&2
    exit 1
fi
