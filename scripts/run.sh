#!/usr/bin/env bash
# Sets up, builds and starts the interpreter.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vesk
exec build/vesk
