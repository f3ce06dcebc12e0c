#!/usr/bin/env bash
# Opens the shell sample's shop from the main menu: it shows the saved coins and buys the free
# hat; a second run from what was saved cannot pay for the cape with a total score of 0.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

# The main menu's market button at frame 20, the hat's buy button at frame 100.
first="$("$game" --data-dir "$data" --scene Shell --seconds 2 --tap 20:540,660 --tap 100:390,1160)"
expect "$first" "menu 'Market(Clone)' open"
expect "$first" "money shown: Coins: 100"
expect "$first" "bought 'Hat'; total score 0"

# The cape's buy button: refused, nothing bought.
second="$("$game" --data-dir "$data" --scene Shell --seconds 2 --tap 20:540,660 --tap 100:390,960)"
expect "$second" "menu 'Market(Clone)' open"
if grep -q "bought" <<<"$second"; then echo "the cape was bought without payment" >&2; exit 1; fi
