#!/usr/bin/env bash
# Values the runner cannot honour are refused with the usage message and exit code 2, before
# anything runs.
set -euo pipefail
game="$1"
data="$(mktemp -d)"
trap 'rm -rf "$data" "$data.err"' EXIT

refused() {  # refused <what it says> <arguments...>
    local says="$1"
    shift
    set +e
    out="$("$game" --data-dir "$data" "$@" 2>"$data.err")"
    code=$?
    set -e
    err="$(cat "$data.err")"
    if [ "$code" != 2 ] || [ -n "$out" ] || ! grep -qF -- "$says" <<<"$err" ||
        ! grep -qF "usage: game" <<<"$err"; then
        echo "not refused as expected (exit $code): $*" >&2
        echo "$err" >&2
        exit 1
    fi
}

refused "--seconds needs a positive finite number, got 'inf'" --seconds inf
refused "--seconds needs a positive finite number, got 'nan'" --seconds nan
refused "--frame-time needs a positive finite number, got 'inf'" --frame-time inf
refused "--seconds 1e+30 makes more than 2147483647 frames" --seconds 1e30
refused "--frames needs a whole number from 0 to 2147483647, got '99999999999'" --frames 99999999999
refused "--frames needs a whole number from 0 to 2147483647, got '-1'" --frames -1
refused "--seed needs a whole number from -2147483648 to 2147483647, got '99999999999'" --seed 99999999999
refused "--seed needs a whole number from -2147483648 to 2147483647, got '-2147483649'" --seed -2147483649
refused "--tap needs FRAME:X,Y" --tap 0:1,2
refused "--utc needs a UTC time as 2024-03-04T10:30:00Z, got '2024-02-30T10:30:00Z'" --utc 2024-02-30T10:30:00Z
refused "--utc needs a UTC time as 2024-03-04T10:30:00Z, got '2024-03-04 10:30'" --utc "2024-03-04 10:30"
refused "--debug needs on or off, got 'yes'" --debug yes

# The ends of the ranges are taken.
for args in "--seed 2147483647" "--seed -2147483648" "--frames 0" "--utc 2024-02-29T23:59:59Z" \
    "--debug on" "--debug off"; do
    # shellcheck disable=SC2086
    "$game" --data-dir "$data" --frames 1 $args >/dev/null || { echo "refused: $args" >&2; exit 1; }
done
