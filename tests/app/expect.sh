# Shared by the runner's test scripts: fails the script unless the output holds the text.
expect() {  # expect <output> <text>
    if ! grep -qF -- "$2" <<<"$1"; then
        echo "missing from the runner's output: $2" >&2
        echo "$1" >&2
        exit 1
    fi
}
