#!/usr/bin/env bash
# Runs one transcript case: the interpreter reads the case's "cmd" in a scratch directory holding
# the case's files; its stdout and stderr must equal "out" and "err" byte for byte, after
# "<digits> milliseconds" and pointer addresses are normalised on both sides.
set -u
vesk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$case_dir"/. "$scratch"/
cd "$scratch" || exit 2
rm -f out err
"$vesk" < cmd > "$scratch/.actual_out" 2> "$scratch/.actual_err"
status=$?
normalise() {
    sed -E -e 's/[0-9]+ milliseconds/<N> milliseconds/g' -e 's/0x[0-9a-fA-F]+/<ADDR>/g' "$1"
}
failed=0
for stream in out err; do
    expected="$case_dir/$stream"
    [ -f "$expected" ] || expected=/dev/null
    if ! diff <(normalise "$expected") <(normalise "$scratch/.actual_$stream") > "$scratch/.diff"; then
        echo "--- $stream differs (expected <, actual >):"
        cat "$scratch/.diff"
        failed=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "--- exit status $status"
    failed=1
fi
exit $failed
