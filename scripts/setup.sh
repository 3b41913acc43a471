#!/usr/bin/env bash
# Installs what building and testing Vesk needs, when it is missing (Debian; run as root).
set -eu
missing=()
for tool in cmake make g++ flex bison; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/FlexLexer.h ] || missing+=(flex)
command -v pkg-config >/dev/null 2>&1 || missing+=(pkg-config)
[ -f /usr/include/histedit.h ] || missing+=(libedit-dev)
if [ ${#missing[@]} -gt 0 ]; then
    packages=()
    for tool in "${missing[@]}"; do
        case "$tool" in
            g++) packages+=(g++) ;;
            *) packages+=("$tool") ;;
        esac
    done
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${packages[@]}"
fi
