#!/usr/bin/env bash
# The runner takes a scenario of the simulated outside services and refuses a faulty one with
# its place.
set -euo pipefail
game="$1"
sample="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out="$("$game" --data-dir "$work/data" --frames 2 --services "$sample")"
grep -qF "outside services answer by '$sample'" <<<"$out" || {
    echo "the sample scenario was not taken:" >&2
    echo "$out" >&2
    exit 1
}

echo '{"adverts": {"watchTime": -1}}' >"$work/bad.json"
if err="$("$game" --data-dir "$work/data" --frames 2 --services "$work/bad.json" 2>&1)"; then
    echo "a faulty scenario was accepted" >&2
    exit 1
fi
grep -qF "adverts: watchTime must be a time of at least 0 seconds" <<<"$err" || {
    echo "the fault does not say where it is:" >&2
    echo "$err" >&2
    exit 1
}

if "$game" --frames 1 --services "$work/none.json" >/dev/null 2>&1; then
    echo "a missing scenario file was accepted" >&2
    exit 1
fi
