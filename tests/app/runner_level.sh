#!/usr/bin/env bash
# Opens the shell sample's first level through the screen flow twice on one new data folder: the
# first run starts a new progress at the start level and stores the win, the second reads it back
# and adds the best score to the total again. The content reads without a fault; a level without
# a shell scene, or a level that is neither in the catalogue nor in the content, is refused. A
# level the catalogue does not list plays on its own: the yard bakes its navigation mesh, in the
# idle yard a porter carries boxes from a filling pile to a depot, is paid their price and
# spends 30 of it standing in the shed's pay zone, which buys the shed's next rank, the
# skins sample wears its polygon skins, and the platformer fighters fight until one is down.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

first="$("$game" --data-dir "$data" --scene Shell --level levels/shell/first --seconds 3.5)"
expect "$first" "shell context ready: next level 16778240, total score 0"
expect "$first" "level 'levels/shell/first' started: 3 points and 1 tiers to win"
expect "$first" "level 'levels/shell/first' won: score 3, tier 1"
expect "$first" "stored level 16778240: best score 3, tier 1; total score 3; next level 16779264"
expect "$first" "menu stack: Game Over(Clone)"

second="$("$game" --data-dir "$data" --scene Shell --level levels/shell/first --seconds 3.5)"
expect "$second" "shell context ready: next level 16779264, total score 3"
expect "$second" "total score 6"

# Every content file reads, the sample item set, the catalogue and the menus among them.
check="$("$game" --check)"
expect "$check" "content files checked, 0 faulty"

if "$game" --data-dir "$data" --level levels/shell/first --frames 1 >/dev/null 2>&1; then
    echo "a level was accepted without a shell scene" >&2
    exit 1
fi
if "$game" --data-dir "$data" --scene Shell --level levels/none --frames 1 >/dev/null 2>&1; then
    echo "a level the content does not hold was accepted" >&2
    exit 1
fi

yard="$("$game" --data-dir "$data" --scene Shell --level levels/navigation --frames 30)"
expect "$yard" "level 'levels/navigation' is not in the catalogue: it plays outside the screen flow"
expect "$yard" "navigation mesh: placed, baked within"


idle="$("$game" --data-dir "$data" --scene Shell --level levels/idle_yard --seconds 13)"
expect "$idle" "level 'levels/idle_yard' is not in the catalogue: it plays outside the screen flow"
expect "$idle" "walker 'Porter(Clone)': 3 of 3 stops reached, at (4.00, 0.00, 3.00)"
expect "$idle" "item stack 'Box pile(Clone)': 12 of 12 items"
expect "$idle" "item stack 'Load': 0 of 10 items"
expect "$idle" "buyer 'Depot(Clone)': 10 items bought for 50 money"
expect "$idle" "money pile 'Till': 0 money in 0 bills"
expect "$idle" "wallet 'Purse': 20 money"
expect "$idle" "unit 'unit_0-3': rank 1 of 3, shown"
expect "$idle" "pay zone 'Pay zone': 0 paid, 80 left"

# The skins sample wears its polygon skins: one platform in three sections, one joined.
skins="$("$game" --data-dir "$data" --scene Shell --level levels/skins_sample --frames 10)"
expect "$skins" "level 'levels/skins_sample' is not in the catalogue: it plays outside the screen flow"
expect "$skins" "polygon skin of 'PolygonInstance': 3 sections, 6 + 12 + "
expect "$skins" "polygon skin of 'PolygonInstance': 1 section, "

# The platformer sample: two fighters of their own AI fight until one is down.
fight="$("$game" --data-dir "$data" --scene Shell --level levels/platformer --seconds 20)"
expect "$fight" "level 'levels/platformer' is not in the catalogue: it plays outside the screen flow"
expect "$fight" "platformer: Bomber(Clone) of team 1 is down at"
expect "$fight" "platformer: Knight(Clone) of team 0 at"
