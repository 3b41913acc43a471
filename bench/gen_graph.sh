#!/usr/bin/env bash
# Writes a program with one local module: a chain of N nodes with a shortcut every 7 nodes,
# and the transitive closure of its edges. Usage: gen_graph.sh N > graph.vsk
set -eu
n=${1:-60}
awk -v n="$n" 'BEGIN {
    print "module graph:"
    print "domains:"
    print "    literal node."
    print "relations:"
    print "    edge(node, node)."
    print "    path(node, node)."
    print "rules:"
    print "    path(X, Y) :- edge(X, Y)."
    print "    path(X, Z) :- edge(X, Y), path(Y, Z)."
    print "facts:"
    for (i = 1; i < n; i++) {
        printf "    edge(n%d, n%d).\n", i, i + 1
        if (i % 7 == 0 && i + 3 <= n) printf "    edge(n%d, n%d).\n", i, i + 3
    }
    print "end."
}'
