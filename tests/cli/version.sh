#!/usr/bin/env bash
# varnel --version: the project's version from CMakeLists.txt, without a subcommand, exit 0.
set -u
VARNEL="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
root="$(cd "$(dirname "$0")/../.." && pwd)"
version="$(sed -n 's/^project(varnel .*VERSION \([0-9.]*\)).*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
out="$("$VARNEL" --version)" || fail "--version exited $?"
[ "$out" = "varnel $version ALPHA" ] || fail "--version printed: $out"
"$VARNEL" --help | grep -q -- "--version" || fail "--help does not list --version"
exit 0
