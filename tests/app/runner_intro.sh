#!/usr/bin/env bash
# Starts the runner in the intro scene: its video plays while the shell scene loads behind it, and
# the shell scene takes over when the video ends; its game then opens the main menu.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

out="$("$game" --data-dir "$data" --scene Intro --seconds 3)"
expect "$out" "loaded scene 'Intro' (build index 1)"
expect "$out" "[frame 1, 0.02 s] intro video prepared: 45 frames at 30 a second"
expect "$out" "[frame 91, 1.52 s] intro video ended at 1.50 s"
expect "$out" "[frame 91, 1.52 s] scene 'Shell' (build index 2) took over"
expect "$out" "menu 'Main Menu(Clone)' open"
expect "$out" "menu stack: Main Menu(Clone)"
