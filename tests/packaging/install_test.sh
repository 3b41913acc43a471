#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR under the prefix /usr and checks what lands
# there: the interpreter tells its version and runs, the man page is the source compressed without name or time stamp,
# the examples are exact copies, and nothing else is installed.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -u
cmake=$1 build=$2 source=$3
for tool in gzip od; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr > "$scratch/log" 2>&1; then
    cat "$scratch/log"
    fail "cmake --install failed"
    exit 1
fi
root=$scratch/root/usr

# The exact set of installed files.
expected=("bin/vesk" "share/man/man1/vesk.1.gz")
for example in "$source"/examples/*.vsk; do
    expected+=("share/doc/vesk/examples/$(basename "$example")")
done
(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$scratch/actual"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort > "$scratch/expected"
if ! diff "$scratch/expected" "$scratch/actual" > "$scratch/diff"; then
    fail "installed files differ from the expected ones (expected <, installed >):"
    cat "$scratch/diff"
fi

# The binary tells its version on one line, and runs a session: banner first, farewell last,
# status 0.
if [ -x "$root/bin/vesk" ]; then
    version=$("$root/bin/vesk" --version < /dev/null)
    status=$?
    [ "$status" -eq 0 ] || fail "vesk --version exited with status $status"
    grep -Eqx 'Interpreter for Vesk, version [0-9][0-9.]*, [^ ]+' <<<"$version" ||
        fail "vesk --version printed: $version"
    printf 'exit.\n' | "$root/bin/vesk" > "$scratch/out" 2> "$scratch/err"
    status=$?
    [ "$status" -eq 0 ] || fail "vesk exited with status $status"
    head -n 1 "$scratch/out" | grep -q $'^\tInterpreter for Vesk, version [0-9]' ||
        fail "the banner is missing: $(head -n 1 "$scratch/out")"
    [ "$(tail -n 1 "$scratch/out")" = "# Thanks for using!" ] ||
        fail "the session did not end with the farewell after the prompt"
    [ -s "$scratch/err" ] && fail "vesk wrote to standard error: $(cat "$scratch/err")"
else
    fail "bin/vesk is not an executable"
fi

# The man page: gzip data of exactly the source, with no file name (flag bit 3) and a zero time.
page=$root/share/man/man1/vesk.1.gz
if [ -f "$page" ]; then
    if ! gzip -dc "$page" | cmp -s - "$source/man/vesk.1"; then
        fail "the installed man page is not the source man/vesk.1 compressed"
    fi
    read -r flags t1 t2 t3 t4 < <(od -An -tu1 -j3 -N5 "$page")
    (( (flags & 8) == 0 )) || fail "the compressed man page stores a file name (gzip without -n)"
    [ "$t1$t2$t3$t4" = "0000" ] || fail "the compressed man page stores a time stamp (gzip without -n)"
fi

# The examples are the project's own, byte for byte.
for example in "$source"/examples/*.vsk; do
    installed=$root/share/doc/vesk/examples/$(basename "$example")
    [ -f "$installed" ] && ! cmp -s "$example" "$installed" &&
        fail "$(basename "$example") differs from the project's examples/"
done
exit $failed
