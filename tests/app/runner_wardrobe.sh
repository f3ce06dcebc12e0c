#!/usr/bin/env bash
# Opens the shell sample's wardrobe from the main menu after a won level paid 3 points. An advert
# unlock on the rare page cannot be shown here: while it is claimed the wardrobe takes no taps,
# and once the claim failed it takes them again. Back on the classic page the unlock pays 2 for
# the cheapest locked hat and equips it; the next price, 3, cannot be paid.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

# The first level wins by itself and stores 3 points.
won="$("$game" --data-dir "$data" --scene Shell --seconds 4 --tap 20:540,960)"
expect "$won" "total score 3; next level"

# While the advert is claimed the previous-page tap is not taken, so the unlock tap finds no paid
# page and nothing is bought.
blocked="$("$game" --data-dir "$data" --scene Shell --seconds 6 --tap 20:540,460 --tap 60:960,310 \
           --tap 90:740,510 --tap 96:120,310 --tap 160:340,510)"
if grep -q "bought" <<<"$blocked"; then echo "the wardrobe took taps during a claim" >&2; exit 1; fi

# Wardrobe at frame 20; next page (rare) at 60; its advert at 90; previous page at 130; unlock
# at 160 and again at 240; back at 280.
taps=(--tap 20:540,460 --tap 60:960,310 --tap 90:740,510 --tap 130:120,310 --tap 160:340,510
      --tap 240:340,510 --tap 280:540,160)
visit="$("$game" --data-dir "$data" --scene Shell --seconds 6 "${taps[@]}")"
expect "$visit" "menu 'Wardrobe(Clone)' open"
expect "$visit" "bought 'Beret'; total score 1"
expect "$visit" "equipped 'Beret'"
bought="$(grep -c "bought" <<<"$visit")"
[ "$bought" = 1 ] || { echo "expected one purchase, saw $bought" >&2; exit 1; }
expect "$visit" "menu stack: Main Menu(Clone)"
