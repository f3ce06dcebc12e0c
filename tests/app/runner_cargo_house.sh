#!/usr/bin/env bash
# Plays the first house of the cargo game, opened through the cargo scene's screen flow once its
# start level, the street, is up (the house starts at 0.83 s):
# the cargo man brings two trips of 4 boxes that come to rest in the normal box area, the first
# prime box after its remote delay, and the unlocked room pays the income of its furniture every
# 2 s from its unlock on; the locked room pays nothing. The house director's camera watches the
# cargo man on the first play only, and the present box stays hidden while no furniture is
# placed. The first guest waits at the waiting point. A second run on the same data folder reads
# the room's uncollected money and the guest's state back.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

first="$("$game" --data-dir "$data" --scene Cargo --level levels/cargo/first_house --seconds 50.55 2>/dev/null)"
expect "$first" "level 'levels/cargo/first_house' started"
expect "$first" "navigation mesh: placed"
expect "$first" "cargo man: trip 1 dropped 4 boxes"
expect "$first" "cargo man: trip 2 dropped 4 boxes"
expect "$first" "cargo man: trip 3 dropped 1 boxes"
expect "$first" "box area 'Box Area(Clone)' (Normal): 8 boxes, 8 at rest inside it"
expect "$first" "box area 'Prime Box Area(Clone)' (Prime): 1 boxes, 1 at rest inside it"
# The room unlocks at the first physics step (0.32 s) and pays 12 every 2 s from then on.
expect "$first" "2.87 s] room 'Living Room': income of 12 paid, its stack holds 12"
expect "$first" "4.87 s] room 'Living Room': income of 12 paid, its stack holds 24"
expect "$first" "48.87 s] room 'Living Room': income of 12 paid, its stack holds 288"
expect "$first" "room 'Living Room': unlocked, 12 money every 2 s, 288 on its stack"
expect "$first" "room 'Bedroom': locked, 0 money every 2 s, 0 on its stack"
# The house director: on the first play the camera watches the cargo man until his first drop,
# then follows the player; the first house's arrow leads to the box area.
expect "$first" "1.00 s] director: the camera watches the cargo man"
expect "$first" "director: the arrow tutorial points at the box area"
expect "$first" "4.95 s] director: the camera follows the player, the joystick steers"
expect "$first" "director: player at (-4, 0.03333342, -2), 0 furniture placed in all, arrow tutorial running"
expect "$first" "publisherAnalytics.Event(level_started, 1, {levelName: first_house})"
# The guests: Mia shows up at the waiting point at once (1 piece placed of the 2 she waits for);
# Leo, due at 1 piece as well, waits until she has walked on.
expect "$first" "guest 'Mia': waits at the waiting point, its label reads 1/2"
expect "$first" "guest 'Leo': not come yet, interaction level 0, 0 interactions done, offers nothing"
expect "$first" "guests: 0 of 2 welcomed"
# The present box waits, hidden, for the first two pieces of furniture.
expect "$first" "present box: Invisible, hidden, furniture counter -"
if grep -q "room 'Bedroom': income" <<<"$first"; then
    echo "a locked room was paid" >&2
    exit 1
fi

second="$("$game" --data-dir "$data" --scene Cargo --level levels/cargo/first_house --seconds 3 2>/dev/null)"
# A second play of the house starts the camera on the player at once and reports no start.
expect "$second" "director: the camera follows the player, the joystick steers"
if grep -q "director: the camera watches the cargo man\|Event(level_started" <<<"$second"; then
    echo "a replayed house watched the cargo man or was reported started" >&2
    exit 1
fi
expect "$second" "room 'Living Room': 288 money kept on its stack"
# Mia's saved state puts her back at the waiting point.
expect "$second" "guest 'Mia': waits at the waiting point, its label reads 1/2"
expect "$second" "room 'Living Room': income of 12 paid, its stack holds 300"
