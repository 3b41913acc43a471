#!/usr/bin/env bash
# Times whole Vesk sessions on generated workloads against clingo and SWI-Prolog running the
# same facts and rules, and prints one table row per workload and size.
#
# Usage: bench/run.sh [options] [WORKLOAD[:N[,N...]] ...]
#   -r REPS     repetitions per system, interleaved (default 3)
#   -t SECS     per-run time limit in seconds (default 300)
#   -s LIST     systems to run, comma-separated among vesk,clingo,swipl (default all three)
#   -m MIB      per-run memory limit in MiB, as a limit on address space (default 8192)
#   -k DIR      keep the generated programs and outputs in DIR (default: a temporary folder)
#   --extra     run facts-1m, wide4, group3, belief2 and plan too (alone when no workload is named)
#   --whole     Vesk computes the whole model ("modules." before the query), and a last column
#               gives its peak memory per derived tuple (the known tuples of the relations rules
#               derive, counted in one more session)
# Workloads: tc-chain tc-random samegen conflict, and facts-1m wide4 (import tests; their N is
# the number of facts and the domain size), group3 belief2 (composite modules; N constants), plan
# (the planner; N places). Without workloads: the four main ones at 25,50,100.
# VESK=path overrides the interpreter binary (default build/vesk). Installs nothing.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)

reps=3
limit=300
mem=8192
systems=vesk,clingo,swipl
keep=
extra=0
whole=0
requests=()
while [ $# -gt 0 ]; do
    case "$1" in
        -r) reps=$2; shift 2 ;;
        -t) limit=$2; shift 2 ;;
        -m) mem=$2; shift 2 ;;
        -s) systems=$2; shift 2 ;;
        -k) keep=$2; shift 2 ;;
        --extra) extra=1; shift ;;
        --whole) whole=1; shift ;;
        -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
        -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
        *) requests+=("$1"); shift ;;
    esac
done
case "$reps" in ''|*[!0-9]*|0) echo "run.sh: -r needs a positive integer" >&2; exit 2 ;; esac
case "$limit" in ''|*[!0-9]*|0) echo "run.sh: -t needs a positive integer" >&2; exit 2 ;; esac
case "$mem" in ''|*[!0-9]*|0) echo "run.sh: -m needs a positive integer" >&2; exit 2 ;; esac
if [ ${#requests[@]} -eq 0 ]; then
    requests=(tc-chain:25,50,100 tc-random:25,50,100 samegen:25,50,100 conflict:25,50,100)
    [ "$extra" = 1 ] && requests=()
fi
[ "$extra" = 1 ] && requests+=(facts-1m wide4 group3 belief2 plan)

vesk=${VESK:-$root/build/vesk}
command -v python3 >/dev/null || { echo "run.sh: python3 is needed to generate the programs" >&2; exit 1; }
command -v timeout >/dev/null || { echo "run.sh: timeout (coreutils) is needed" >&2; exit 1; }

# Which systems take part. A missing one is named once and left out of the runs.
active=()
for sys in ${systems//,/ }; do
    case "$sys" in
        vesk)
            if [ -x "$vesk" ]; then active+=(vesk)
            else echo "note: $vesk is missing; build it first (scripts/run.sh or cmake --build build)"; fi ;;
        clingo)
            if command -v clingo >/dev/null; then active+=(clingo)
            else echo "note: clingo is not installed; its columns stay empty (apt-get install -y gringo)"; fi ;;
        swipl)
            if command -v swipl >/dev/null; then active+=(swipl)
            else echo "note: swipl is not installed; its columns stay empty (apt-get install -y swi-prolog-nox)"; fi ;;
        *) echo "run.sh: unknown system $sys" >&2; exit 2 ;;
    esac
done
is_active() { local s; for s in "${active[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

# GNU time gives wall time and peak memory; without it only wall time is measured.
gnu_time=0
if [ -x /usr/bin/time ] && /usr/bin/time -f '%e %M' -o /dev/null true 2>/dev/null; then
    gnu_time=1
else
    echo "note: GNU time (/usr/bin/time) is missing; printing wall times only (apt-get install -y time)"
fi

if [ -n "$keep" ]; then
    mkdir -p "$keep" && work=$(cd "$keep" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
notes="$work/notes"
: > "$notes"

# Runs one system once on the programs in folder $2 and sets run_secs (seconds, or "timeout"
# or "error"), run_kb (peak memory in KiB, or empty) and run_answers ("N" or "N/Mi" when M of the
# N answers are inconsistent).
run_one() {
    local sys=$1 dir=$2 input=/dev/null rc start end
    local out="$dir/$sys.out" err="$dir/$sys.err"
    local cmd
    case "$sys" in
        vesk) cmd=("$vesk"); input="$dir/$session" ;;
        clingo) cmd=(clingo "$dir/prog.lp") ;;
        swipl) cmd=(swipl "$dir/prog.pl") ;;
    esac
    # Wall time is taken here to the millisecond (GNU time rounds to 10 ms); GNU time, when
    # present, gives the peak memory of the process (timeout passes on its child's figure).
    run_kb=
    start=$EPOCHREALTIME
    # The memory limit keeps a run that materialises too much from taking the machine down.
    if [ "$gnu_time" = 1 ]; then
        ( ulimit -v $((mem * 1024)); exec /usr/bin/time -f '%M' -o "$dir/$sys.time" \
            timeout -k 5 "$limit" "${cmd[@]}" < "$input" > "$out" 2> "$err" )
        rc=$?
    else
        ( ulimit -v $((mem * 1024)); exec timeout -k 5 "$limit" "${cmd[@]}" < "$input" > "$out" 2> "$err" )
        rc=$?
    fi
    end=$EPOCHREALTIME
    run_secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    [ "$gnu_time" = 1 ] && run_kb=$(tail -n 1 "$dir/$sys.time")
    # timeout exits with 124, or 137 when the program also ignored the TERM signal; a KILL
    # from elsewhere (the kernel's out-of-memory killer) before the limit is an error.
    if [ "$rc" = 124 ] || { [ "$rc" = 137 ] && awk -v s="$run_secs" -v l="$limit" 'BEGIN { exit !(s >= l) }'; }; then
        run_secs=timeout
        run_answers=
        return
    fi
    # Answers: Vesk prints them after "== Results ==" up to the next prompt, one binding (or one
    # truth value) a line, and leaves unknown ones out; clingo prints the shown atoms on the line
    # after "Answer: 1"; the Prolog program prints one answer a line.
    case "$sys" in
        vesk)
            # A planning session answers with the number of steps of the plan it found.
            if grep -q '^Plan found:' "$out"; then
                run_answers="plan $(grep -c '^[0-9][0-9]*\. ' "$out")"
                { [ "$rc" = 0 ] && [ ! -s "$err" ]; } || bad=1
            else
                run_answers=$(awk '/== Results ==/ { on = 1; next } /^# / { on = 0 }
                    on && NF && $0 != "unknown" { n++; if ($NF == "inconsistent") i++ }
                    END { printf "%d", n; if (i) printf "/%di", i }' "$out")
                { [ "$rc" = 0 ] && [ ! -s "$err" ] && grep -q '== Results ==' "$out"; } || bad=1
            fi ;;
        clingo)
            run_answers=$(awk 'seen == 1 { for (k = 1; k <= NF; k++) { n++; if ($k ~ /inconsistent/) i++ } }
                { seen = seen ? seen + 1 : 0 } /^Answer: 1$/ { seen = 1 }
                END { printf "%d", n; if (i) printf "/%di", i }' "$out")
            { { [ "$rc" = 10 ] || [ "$rc" = 30 ]; } && [ ! -s "$err" ] && grep -q '^SATISFIABLE' "$out"; } || bad=1 ;;
        swipl)
            run_answers=$(awk 'NF { n++; if ($0 ~ /-inconsistent$/) i++ }
                END { printf "%d", n; if (i) printf "/%di", i }' "$out")
            { [ "$rc" = 0 ] && [ ! -s "$err" ]; } || bad=1 ;;
    esac
    if [ "${bad:-0}" = 1 ]; then
        printf '%s %s: exit status %s; %s\n' "$sys" "$dir" "$rc" \
            "$(head -c 300 "$err" | tr '\n' ' ')" >> "$notes"
        run_secs=error
        run_answers=
        grep -qiE 'bad_alloc|out of memory|cannot allocate|memory exhausted|not enough memory' "$err" && run_secs=memory
        bad=0
    fi
}

# Median of the numbers on standard input, "timeout" counting as longer than any time; prints
# ">LIMIT s" when the median run timed out, "mem" when a run ran out of memory, "err" when a
# run failed otherwise, "" when there are none.
median() {
    awk -v lim="$limit" '
        $1 == "memory" { print "mem"; exit }
        $1 == "error" { bad = 1 } $1 == "timeout" { v[n++] = 1e18; next } $1 != "error" && $1 != "memory" { v[n++] = $1 + 0 }
        END {
            if (bad) { print "err"; exit }
            if (!n) exit
            for (a = 0; a < n; a++) for (b = a + 1; b < n; b++) if (v[b] < v[a]) { t = v[a]; v[a] = v[b]; v[b] = t }
            m = (n % 2) ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2
            if (m >= 1e17) printf ">%d s", lim; else printf "%.3f", m
        }'
}

# Vesk's session: one query, or with --whole the whole model first.
session=cmd
[ "$whole" = 1 ] && session=whole

# The known tuples of the relations rules derive in the program of folder $1: the answers of
# its count session. Empty when the workload names no such relation.
derived_tuples() {
    grep -q '^m\.' "$1/count" || return 0
    # A session stopped by a limit counts nothing, rather than part of the tuples.
    ( ulimit -v $((mem * 1024)); exec timeout -k 5 "$limit" "$vesk" < "$1/count" \
        > "$1/count.out" 2> /dev/null ) || return 0
    awk '/== Results ==/ { on = 1; next } /^# / { on = 0 }
        on && NF && $0 != "unknown" { n++ } END { printf "%d", n }' "$1/count.out"
}

fmt_row() {
    printf '%-10s %8s | %9s %7s %11s | %9s %7s %11s | %9s %7s %11s | %9s' "${@:1:12}"
    [ "$whole" = 1 ] && printf ' | %9s' "${13:-}"
    printf '\n'
}

fmt_row workload N "vesk s" MiB answers "clingo s" MiB answers "swipl s" MiB answers "vesk/best" "B/tuple"
fmt_row ---------- -------- --------- ------- ----------- --------- ------- ----------- --------- ------- ----------- --------- ---------

for request in "${requests[@]}"; do
    workload=${request%%:*}
    sizes=
    [ "$request" != "$workload" ] && sizes=${request#*:}
    case "$workload" in
        tc-chain|tc-random|samegen|conflict) gen=$workload; [ -n "$sizes" ] || sizes=25,50,100 ;;
        facts-1m|facts) gen=facts; [ -n "$sizes" ] || sizes=1000000 ;;
        wide4) gen=wide4; [ -n "$sizes" ] || sizes=100 ;;
        group3|belief2) gen=$workload; [ -n "$sizes" ] || sizes=1000,10000 ;;
        plan) gen=plan; [ -n "$sizes" ] || sizes=20,63 ;;
        *) echo "run.sh: unknown workload $workload (tc-chain tc-random samegen conflict facts-1m wide4 group3 belief2 plan)" >&2; exit 2 ;;
    esac
    # The domain-only and composite-module tests have no comparable peer program.
    peers_here=1
    case "$gen" in wide4|group3|belief2|plan) peers_here=0 ;; esac
    declare -A stopped=()
    for n in ${sizes//,/ }; do
        case "$n" in ''|*[!0-9]*) echo "run.sh: bad size '$n' for $workload" >&2; exit 2 ;; esac
        dir="$work/$workload-$n"
        python3 bench/gen.py "$gen" "$n" "$dir" || { echo "run.sh: generating $workload N=$n failed" >&2; exit 1; }
        declare -A times=() kbs=() answers=()
        for ((r = 1; r <= reps; r++)); do
            for sys in vesk clingo swipl; do
                is_active "$sys" || continue
                [ "$sys" != vesk ] && [ "$peers_here" = 0 ] && continue
                # After a timeout the remaining repetitions and larger sizes of this workload
                # are not run for that system.
                if [ -n "${stopped[$sys]:-}" ]; then
                    times[$sys]="${times[$sys]:-}timeout"$'\n'
                    continue
                fi
                run_one "$sys" "$dir"
                times[$sys]="${times[$sys]:-}$run_secs"$'\n'
                [ -n "$run_kb" ] && [ "$run_secs" != timeout ] && kbs[$sys]="${kbs[$sys]:-}$run_kb"$'\n'
                [ -n "${run_answers:-}" ] && answers[$sys]=$run_answers
                if [ "$run_secs" = timeout ]; then
                    stopped[$sys]=1
                    echo "$sys: $workload N=$n timed out after $limit s; later runs of $workload skipped" >> "$notes"
                fi
            done
        done
        cells=()
        declare -A med=()
        for sys in vesk clingo swipl; do
            med[$sys]=$(printf '%s' "${times[$sys]:-}" | median)
            mib=
            [ -n "${kbs[$sys]:-}" ] && mib=$(printf '%s' "${kbs[$sys]}" | median | awk '{ printf "%.1f", $1 / 1024 }')
            cells+=("${med[$sys]}" "$mib" "${answers[$sys]:-}")
        done
        # Ratio of Vesk's median to the faster peer's median, when both are plain numbers.
        best=
        for sys in clingo swipl; do
            case "${med[$sys]}" in ''|'>'*|err|mem) continue ;; esac
            if [ -z "$best" ] || awk -v a="${med[$sys]}" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=${med[$sys]}; fi
        done
        ratio=
        if [ -n "$best" ]; then
            case "${med[vesk]}" in
                ''|err|mem) ;;
                '>'*) ratio=$(awk -v a="$limit" -v b="$best" 'BEGIN { printf ">%.0f", a / (b > 0.001 ? b : 0.001) }') ;;
                *) ratio=$(awk -v a="${med[vesk]}" -v b="$best" 'BEGIN { printf "%.1f", a / (b > 0.001 ? b : 0.001) }') ;;
            esac
        fi
        per_tuple=
        if [ "$whole" = 1 ] && is_active vesk && [ -n "${kbs[vesk]:-}" ]; then
            tuples=$(derived_tuples "$dir")
            if [ -n "$tuples" ] && [ "$tuples" -gt 0 ]; then
                per_tuple=$(printf '%s' "${kbs[vesk]}" | median |
                    awk -v t="$tuples" '{ printf "%.0f", $1 * 1024 / t }')
            fi
        fi
        fmt_row "$workload" "$n" "${cells[@]}" "$ratio" "$per_tuple"
        # Answer counts that differ between systems point at a broken run or program.
        counts=$(for sys in vesk clingo swipl; do [ -n "${answers[$sys]:-}" ] && echo "${answers[$sys]}"; done | sort -u | wc -l)
        if [ "$counts" -gt 1 ]; then
            echo "$workload N=$n: answer counts differ: vesk ${answers[vesk]:--} clingo ${answers[clingo]:--} swipl ${answers[swipl]:--}" >> "$notes"
        fi
        unset times kbs answers med
    done
    unset stopped
done

if [ -s "$notes" ]; then
    echo
    echo "notes:"
    sed 's/^/  /' "$notes"
fi
[ -n "$keep" ] && echo "programs and outputs kept in $work"
exit 0
