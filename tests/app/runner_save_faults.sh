#!/usr/bin/env bash
# A boot that cannot make or write its save file ends the run with a message naming the file and
# exit code 1, and never claims to have kept the progress; what was saved before stays as it was.
set -euo pipefail
game="$1"
root="$(mktemp -d)"
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
chmod 755 "$root"

fails() {  # fails <what it says> <command...>: the run ends with exit code 1 and says why
    local says="$1"
    shift
    set +e
    out="$("$@" --frames 30 2>"$root/err")"
    code=$?
    set -e
    err="$(cat "$root/err")"
    if [ "$code" != 1 ] || ! grep -qF -- "$says" <<<"$err" || grep -qF "progress kept in" <<<"$out"; then
        echo "expected a failed boot (exit 1, '$says'), got exit $code: $*" >&2
        echo "$out" >&2
        echo "$err" >&2
        exit 1
    fi
}

# A data folder that is a file.
touch "$root/file"
fails "the save file cannot be made: Cannot create folder '$root/file/Progress'" \
    "$game" --data-dir "$root/file"

# A save path that is a folder.
mkdir -p "$root/folder/Progress/data/inside"
fails "$root/folder/Progress/data: the save file cannot be written: '$root/folder/Progress/data' is a folder" \
    "$game" --data-dir "$root/folder"
test -d "$root/folder/Progress/data/inside" || { echo "the folder in the save's place was touched" >&2; exit 1; }

# Read-only folders, empty and holding a save. Root ignores permissions, so as root the runner
# runs as the unprivileged user "nobody" (through setpriv); without setpriv these rows are skipped.
"$game" --data-dir "$root/saved" --frames 2 >/dev/null
chmod -R a+rX "$root/saved"
before="$(md5sum "$root/saved/Progress/data")"
mkdir "$root/empty"
chmod 555 "$root/empty" "$root/saved/Progress"
unprivileged=()
if [ "$(id -u)" = 0 ]; then
    if command -v setpriv >/dev/null; then
        unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        echo "running as root without setpriv: the read-only folder rows are skipped" >&2
        exit 0
    fi
fi
fails "the save file cannot be made: Cannot create folder '$root/empty/Progress'" \
    "${unprivileged[@]}" "$game" --data-dir "$root/empty"
fails "$root/saved/Progress/data: the save file cannot be written" \
    "${unprivileged[@]}" "$game" --data-dir "$root/saved"
[ "$(md5sum "$root/saved/Progress/data")" = "$before" ] || { echo "the save was changed" >&2; exit 1; }
