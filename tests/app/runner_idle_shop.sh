#!/usr/bin/env bash
# Plays the idle shop: customers appear at the gate, walk to a stack of one of two stalls, pay at
# the till and leave by the gate back into the pool. Two stalls of 2 and 3 places keep at most 5
# customers out; the run is the same every time.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

shop="$("$game" --data-dir "$data" --scene Shell --level levels/idle_shop --seconds 60)"
expect "$shop" "level 'levels/idle_shop' is not in the catalogue: it plays outside the screen flow"
expect "$shop" "navigation mesh: placed, baked within"
expect "$shop" "till 'Cashier(Clone)': 36 customers paid 180 money"
expect "$shop" "customers: 4 of at most 5 walking, 35 served"
expect "$shop" "customer pool: 8 made, 4 out, 4 spare"
expect "$shop" "shop 'unit_0-3': 1 of 2 customers"
expect "$shop" "shop 'unit_0-4': 3 of 3 customers"

again="$("$game" --data-dir "$data" --scene Shell --level levels/idle_shop --seconds 60)"
expect "$again" "customers: 4 of at most 5 walking, 35 served"
