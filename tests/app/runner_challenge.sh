#!/usr/bin/env bash
# Plays the shell sample's challenge on a Monday morning, three times on one data folder: the main
# menu's challenge button opens the list, whose play button opens the sprint. The first run pays
# the tiers its count reaches (10 + 20 + 30 on top of the level's 3 points); the second run pays
# no tier again; after the two free plays of this week's occurrence, playing takes an advert.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

run() { "$game" --data-dir "$data" --scene Shell --utc 2024-03-04T10:30:00Z --seconds 6 \
          --tap 20:540,260 --tap 60:840,980; }

first="$(run)"
expect "$first" "menu 'Challenges(Clone)' open: 'Sprint' 5d:13h:30m:00s, 4 tiers, free"
expect "$first" "level 'levels/shell/sprint' won: score 3, tier 3"
expect "$first" "menu 'Challenge Over(Clone)' open"
expect "$first" "shell progress: total score 63"

second="$(run)"
expect "$second" "'Sprint' 5d:13h:30m:00s, 4 tiers, free"
expect "$second" "shell progress: total score 66"

third="$(run)"
expect "$third" "'Sprint' 5d:13h:30m:00s, 4 tiers, after an advert"
