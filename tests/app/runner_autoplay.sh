#!/usr/bin/env bash
# The scripted player plays the cargo game's first house through the joystick and taps: the
# milestones come in order, two runs end with the same state hash, and it equals the pinned
# value (change it on purpose when the rules of the game change). A run stopped half-way by its
# frame limit and started again on its data folder finds the placed furniture and the money as
# they were left, and goes on to finish.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
golden="22d7a6f2524793ce"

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
expected="house start
took a box
opened the box: Table
placed Table
took a box
opened the box: Left Cushion
placed Left Cushion
took a box
opened the box: Right Cushion
placed Right Cushion
took a box
opened the box: Lamp
placed Lamp
every piece the open rooms take is placed
income collected
upgrade bought
5 of 10 pieces placed, the others wait for locked rooms
at the exit
the house plays on after the exit"
if [[ "$milestones" != "$expected" ]]; then
    echo "the milestones differ from the route:" >&2
    diff <(echo "$expected") <(echo "$milestones") >&2 || true
    exit 1
fi
expect "$first" "autoplay: bought upgrade 0 of Table"
expect "$first" "autoplay: finished after 'the house plays on after the exit': 5 of 10 pieces placed"

second="$(play "$data/second")"
if [[ "$(hash_of "$first")" != "$(hash_of "$second")" ]]; then
    echo "two runs ended in different states: $(hash_of "$first") and $(hash_of "$second")" >&2
    exit 1
fi
if [[ "$(hash_of "$first")" != "$golden" ]]; then
    echo "the state hash $(hash_of "$first") is not the pinned $golden" >&2
    exit 1
fi

# Stopped after two pieces of the route, then started again on the same folder.
stopped="$(play "$data/stopped" --frames 1260)"
expect "$stopped" "autoplay: stopped after 'placed Left Cushion': 3 of 10 pieces placed"
left="$(sed -n "s/^autoplay: stopped after '[^']*': \(.*\)$/\1/p" <<<"$stopped")"
resumed="$(play "$data/stopped")"
expect "$resumed" "autoplay: found $left"
if grep -q "autoplay: placed Table\|autoplay: placed Left Cushion" <<<"$resumed"; then
    echo "a piece placed before the stop was placed again" >&2
    exit 1
fi
expect "$resumed" "autoplay: placed Lamp"
expect "$resumed" "autoplay: finished after 'the house plays on after the exit': 5 of 10 pieces placed"
