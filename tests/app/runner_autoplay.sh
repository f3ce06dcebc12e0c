#!/usr/bin/env bash
# The scripted player plays the cargo game from the street through the joystick and taps: it buys
# and enters house 0, furnishes it (unlocking the locked room on its pad), welcomes its two guests,
# takes a premium option with the first (through a simulated rewarded advert) and a standard one
# with the second, upgrades a room's income in the room's upgrade menu, keeps the prime box by
# watching its advert and places its piece, opens the present box for the party, leaves for the street, where house 0 is
# finished, the arrow points to house 1 and its idle cash is collected. The milestones come in order, two runs end with the same state hash,
# and it equals the pinned value (change it on purpose when the rules of the game change). A run
# stopped half-way by its frame limit and started again on its data folder finds the placed
# furniture, the unlocked room and the money as they were left, and goes on to finish.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
golden="f9ca401e16daea97"

. "$(dirname "$0")/expect.sh"

play() {  # play <data folder> [options...]
    local dir="$1"
    shift
    "$game" --data-dir "$dir" --scene Cargo --autoplay --utc 2024-03-04T10:30:00Z "$@" 2>/dev/null
}
hash_of() { sed -n 's/^autoplay: state hash //p' <<<"$1"; }

mkdir "$data/first" "$data/second" "$data/stopped"
first="$(play "$data/first")"
milestones="$(sed -n 's/^\[[0-9.]* s\] autoplay: //p' <<<"$first")"
expected="street start
bought house 0
entered house 0
house start
took a box
opened the box: Table
placed Table
welcomed Mia
took a box
opened the box: Left Cushion
placed Left Cushion
took a box
opened the box: Right Cushion
placed Right Cushion
welcomed Leo
took a box
opened the box: Lamp
placed Lamp
every piece the open rooms take is placed
income collected
upgrade bought
unlocked the Bedroom
Mia offers Wave, Dance
Mia: Dance done (premium), level 2 saved
Leo offers Fist bump, Juggle
Leo: Fist bump done, level 1 saved
the Living Room's Income upgraded to level 2 through an advert
took a box
opened the box: Bed
placed Bed
took a box
opened the box: Bookshelf
placed Bookshelf
took a box
opened the box: Books
placed Books
took a box
opened the box: Lamp
placed Lamp
every piece is placed
asked for the prime box's advert
took a box
opened the box: Treasure Chest
placed Treasure Chest
party
all basic furniture placed, the arrow points to the exit
at the exit
back on the street
house 0 finished, the arrow points to house 1
idle cash collected"
if [[ "$milestones" != "$expected" ]]; then
    echo "the milestones differ from the route:" >&2
    diff <(echo "$expected") <(echo "$milestones") >&2 || true
    exit 1
fi
expect "$first" "autoplay: bought upgrade 0 of Table"
expect "$first" "autoplay: finished after 'idle cash collected'"
expect "$first" "street house 0: bought and finished"

second="$(play "$data/second")"
if [[ "$(hash_of "$first")" != "$(hash_of "$second")" ]]; then
    echo "two runs ended in different states: $(hash_of "$first") and $(hash_of "$second")" >&2
    exit 1
fi
if [[ "$(hash_of "$first")" != "$golden" ]]; then
    echo "the state hash $(hash_of "$first") is not the pinned $golden" >&2
    exit 1
fi

# Stopped after the first piece of the unlocked room, then started again on the same folder.
stopped="$(play "$data/stopped" --frames 4550)"
expect "$stopped" "autoplay: stopped after 'placed Bed': 6 of 10 pieces placed"
left="$(sed -n "s/^autoplay: stopped after '[^']*': \(.*\)$/\1/p" <<<"$stopped")"
resumed="$(play "$data/stopped")"
expect "$resumed" "autoplay: found $left"
if grep -q "autoplay: placed Table\|autoplay: placed Bed\|autoplay: unlocked the\|autoplay: bought upgrade\|autoplay: .* done\|autoplay: .* upgraded to" <<<"$resumed"; then
    echo "a piece, a room, an upgrade or a guest's interaction had before the stop came again" >&2
    exit 1
fi
expect "$resumed" "autoplay: Mia was met on an earlier run"
expect "$resumed" "autoplay: placed Books"
expect "$resumed" "autoplay: finished after 'idle cash collected'"
expect "$resumed" "street house 0: bought and finished"

# A finished game played again: nothing is placed, bought or met twice, and the run still ends on
# the street collecting idle cash (the next house was pointed out on the first run).
replayed="$(play "$data/first")"
if grep -q "autoplay: placed \|autoplay: unlocked the\|autoplay: bought upgrade\|autoplay: .* done\|autoplay: .* upgraded to" <<<"$replayed"; then
    echo "the replay of a finished game did something twice" >&2
    exit 1
fi
expect "$replayed" "autoplay: house 0 was finished and house 1 pointed out on an earlier run"
expect "$replayed" "autoplay: finished after 'idle cash collected'"
