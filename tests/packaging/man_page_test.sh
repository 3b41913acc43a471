#!/usr/bin/env bash
# Formats the man page with groff's man macros and fails on any warning, and checks that it has
# the sections a manual page of a command is expected to have.
# Usage: man_page_test.sh MAN_SOURCE
set -u
page=$1
if ! command -v groff >/dev/null 2>&1; then
    echo "skipped: groff is not installed (package groff-base)"
    exit 77
fi
failed=0
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "FAIL: groff warns about $page:"
    echo "$warnings"
    failed=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    if ! grep -qx "\\.SH \"\\?$section\"\\?" "$page"; then
        echo "FAIL: $page has no section $section"
        failed=1
    fi
done
# Every option the page describes appears in the synopsis too.
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page")
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' |
          grep -o '^\.B[I]* \\-[^ ]*' | sed 's/^\.B[I]* //; s/=.*//')
for option in $options; do
    if ! grep -qF -- "$option" <<<"$synopsis"; then
        echo "FAIL: option $option is described but not in the synopsis"
        failed=1
    fi
done
exit $failed
