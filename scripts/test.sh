#!/usr/bin/env bash
# Sets up, then builds and runs every test twice: in a normal build and in a build with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer. Both builds treat warnings in
# Vesk's own sources as errors.
# Then runs each fuzz target for a minute in a third build, made with clang.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_WERROR=ON
cmake --build build-sanitize -j"$jobs"
# The sanitizers make a generated session many times slower; the normal build runs the full
# count of generated sessions, this one a third of it.
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    VESK_DIFFERENTIAL_CASES=100 VESK_INDEPENDENT_CASES=100 ctest --output-on-failure -j"$jobs")
# Fuzzing: each libFuzzer target runs for a minute from the seeds (and what earlier runs kept in
# build-fuzz/fuzz/corpus); a crash, leak, sanitizer report or slow input fails the script and is
# saved under build-fuzz/fuzz/artifacts (docs/fuzzing.md).
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_FUZZ=ON -DVESK_TESTS=OFF
cmake --build build-fuzz -j"$jobs" --target vesk_fuzz
mkdir -p build-fuzz/fuzz/artifacts
for target in line import session; do
    mkdir -p "build-fuzz/fuzz/corpus/$target"
    build-fuzz/vesk_fuzz_$target -max_total_time=60 -timeout=10 -rss_limit_mb=4096 -max_len=8192 \
        -dict=fuzz/vesk.dict -artifact_prefix="$PWD/build-fuzz/fuzz/artifacts/$target-" \
        -print_final_stats=1 "build-fuzz/fuzz/corpus/$target" "build-fuzz/fuzz/seeds/$target"
done
echo "scripts/test.sh: all tests passed in $SECONDS s"
