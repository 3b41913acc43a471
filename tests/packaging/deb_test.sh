#!/usr/bin/env bash
# Builds the Debian package with CPack into a scratch folder and checks its control file (a
# computed Depends line, the descriptive fields, the interpreter's version) and its contents (the
# packaged interpreter runs and tells that version through --version).
# Usage: deb_test.sh CPACK BUILD_DIR SOURCE_DIR
set -u
cpack=$1 build=$2 source=$3
for tool in dpkg-deb dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (packages dpkg, dpkg-dev and file make a .deb)"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "FAIL: cpack -G DEB failed"
    exit 1
fi
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb, found: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vesk ] || fail "Package is '$(field Package)', not vesk"
depends=$(field Depends)
[ -n "$depends" ] || fail "the control file has no Depends line"
# The interpreter is a C++ program: the C library and the C++ runtime must be among them.
for library in libc6 libstdc++6; do
    grep -Fq -e "$library (" -e "$library," <<<"$depends, " || fail "Depends lacks $library: $depends"
done
for name in Maintainer Section Description Version Architecture; do
    [ -n "$(field "$name")" ] || fail "the control file has no $name field"
done
[ "$(field Section)" = interpreters ] || fail "Section is '$(field Section)'"
# A description has a summary line and an extended part that does not repeat it.
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "the description has no extended part"
[ "$(sed -n 2p <<<"$description" | sed 's/^ //')" != "$(head -n 1 <<<"$description")" ] ||
    fail "the extended description repeats the summary"

dpkg-deb -c "$deb" | awk '{print $NF}' > "$scratch/contents"
for path in ./usr/bin/vesk ./usr/share/man/man1/vesk.1.gz ./usr/share/doc/vesk/examples/family.vsk; do
    grep -qx -- "$path" "$scratch/contents" || fail "the package lacks $path"
done

# The packaged interpreter runs and gives the package's version.
dpkg-deb -x "$deb" "$scratch/root"
told=$("$scratch/root/usr/bin/vesk" --version < /dev/null)
version=$(field Version)
grep -qF "version $version," <<<"$told" ||
    fail "the package's version $version is not the one vesk --version gives: $told"
exit $failed
