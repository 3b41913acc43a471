#!/usr/bin/env bash
# Installs what building and testing Vesk needs, when it is missing (Debian; run as root).
set -eu
missing=()
for tool in cmake make g++ flex bison; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
# The packaging tests: dpkg-shlibdeps (dpkg-dev) and file make the .deb's Depends line, groff
# checks the man page; the editor tests run the syntax file generator with python3.
command -v dpkg-shlibdeps >/dev/null 2>&1 || missing+=(dpkg-dev)
command -v file >/dev/null 2>&1 || missing+=(file)
command -v groff >/dev/null 2>&1 || missing+=(groff-base)
command -v python3 >/dev/null 2>&1 || missing+=(python3)
[ -f /usr/include/FlexLexer.h ] || missing+=(flex)
command -v pkg-config >/dev/null 2>&1 || missing+=(pkg-config)
[ -f /usr/include/histedit.h ] || missing+=(libedit-dev)
# The fuzz targets: clang, whose libFuzzer runtime is checked below.
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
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
# libFuzzer is in clang's runtime package (libclang-rt-N-dev), which clang does not always pull in.
fuzzer_runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
if [ ! -f "$fuzzer_runtime" ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y \
        "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi
