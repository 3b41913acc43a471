#!/usr/bin/env bash
# Times loading and querying generated programs with the built interpreter (build/vesk).
# Usage: bench/run.sh [N ...]   (node counts of the graph benchmark; default 40 80 120)
set -eu
cd "$(dirname "$0")/.."
[ -x build/vesk ] || { echo "build the interpreter first (scripts/run.sh or cmake --build build)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(40 80 120)
for n in "${sizes[@]}"; do
    bench/gen_graph.sh "$n" > "$work/graph.vsk"
    printf 'import "%s".\ngraph.path(n1, X).\nexit.\n' "$work/graph.vsk" > "$work/cmd"
    start=$(date +%s.%N)
    build/vesk < "$work/cmd" > "$work/out" 2> "$work/err"
    end=$(date +%s.%N)
    rows=$(grep -c ' = true' "$work/out" || true)
    printf 'graph N=%-5s %8.3f s  (%s answers; errors: %s lines)\n' "$n" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$rows" "$(wc -l < "$work/err")"
done
