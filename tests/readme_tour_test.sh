#!/usr/bin/env bash
# Runs the session that README.md's tour shows for examples/family.vsk and compares what the
# interpreter prints with the answers shown there. In the README a typed line follows the prompt
# "# " and the lines up to the next prompt are its output; on standard output each command's
# output follows its prompt directly, and a last prompt and the farewell end the session.
# Usage: readme_tour_test.sh VESK SOURCE_DIR
set -u
vesk=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The indented block that begins with the import of the example.
awk '/^    # import "examples\/family\.vsk"\.$/ { inside = 1 }
     inside && !/^    / { exit }
     inside { print substr($0, 5) }' "$source/README.md" > "$scratch/block"
if [ ! -s "$scratch/block" ]; then
    echo "FAIL: README.md shows no session that imports examples/family.vsk"
    exit 1
fi
sed -n 's/^# //p' "$scratch/block" > "$scratch/cmd"
# Expected standard output without the banner: every prompt, each followed by its command's
# output lines (a command that prints nothing leaves the next prompt on the same line).
awk '/^# / { printf "# "; next }
     { print }
     END { printf "# \nThanks for using!\n" }' "$scratch/block" > "$scratch/expected"
(cd "$source" && "$vesk" < "$scratch/cmd") > "$scratch/actual" 2> "$scratch/err"
status=$?
failed=0
if ! diff "$scratch/expected" <(tail -n +2 "$scratch/actual") > "$scratch/diff"; then
    echo "FAIL: the session differs from README.md (README <, interpreter >):"
    cat "$scratch/diff"
    failed=1
fi
if [ -s "$scratch/err" ] || [ "$status" -ne 0 ]; then
    echo "FAIL: status $status, standard error: $(cat "$scratch/err")"
    failed=1
fi
exit $failed
