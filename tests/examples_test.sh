#!/usr/bin/env bash
# Every program in examples/ must be run by a transcript case: a folder of tests/transcripts
# that holds an identical copy and imports it in its cmd. And every program in an examples-*
# case must be one of examples/, unchanged, so the copies cannot drift from the originals.
# Usage: examples_test.sh SOURCE_DIR
set -u
source=$1
failed=0
for example in "$source"/examples/*.vsk; do
    name=$(basename "$example")
    found=0
    for copy in "$source"/tests/transcripts/*/"$name"; do
        [ -f "$copy" ] || continue
        case_dir=$(dirname "$copy")
        if cmp -s "$example" "$copy" && grep -qF "import \"$name\"." "$case_dir/cmd" 2>/dev/null; then
            found=1
        fi
    done
    if [ "$found" -eq 0 ]; then
        echo "FAIL: examples/$name has no transcript case holding an identical copy that imports it"
        failed=1
    fi
done
for copy in "$source"/tests/transcripts/examples-*/*.vsk; do
    [ -f "$copy" ] || continue
    name=$(basename "$copy")
    case_name=$(basename "$(dirname "$copy")")
    if [ ! -f "$source/examples/$name" ]; then
        echo "FAIL: $case_name/$name is not a program of examples/"
        failed=1
    elif ! cmp -s "$source/examples/$name" "$copy"; then
        echo "FAIL: $case_name/$name differs from examples/$name"
        failed=1
    fi
done
exit $failed
