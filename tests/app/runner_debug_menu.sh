#!/usr/bin/env bash
# The debug sample scene makes the testers' debug menu only when the runner is started with
# debugging on; by default (a release build) the menu is not made.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

. "$(dirname "$0")/expect.sh"

on="$("$game" --data-dir "$data/on" --scene Debug --frames 30 --debug on 2>&1)"
expect "$on" "debug menu: made, closed"

off="$("$game" --data-dir "$data/off" --scene Debug --frames 30 2>&1)"
if grep -qF "debug menu:" <<<"$off"; then
    echo "the debug menu was made without debugging on" >&2
    echo "$off" >&2
    exit 1
fi
expect "$off" "ran 30 frames"
