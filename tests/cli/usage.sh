#!/usr/bin/env bash
# Usage errors: one line on stderr starting "varnel: ", exit 2; an unknown command or option
# names the closest one the tool has.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
"$VARNEL" -q demo-rom "$T/s.smc" || fail "demo-rom"

# expect "MESSAGE" ARGS...
expect() {
  local want="$1"; shift
  "$VARNEL" "$@" > "$T/out" 2> "$T/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "varnel $* exited $rc"
  [ ! -s "$T/out" ] || fail "varnel $* printed on stdout"
  [ "$(cat "$T/err")" = "$want" ] || fail "varnel $*: '$(cat "$T/err")', not '$want'"
}
expect "varnel: 'frobnicate' is not a varnel command; see 'varnel --help'" frobnicate
expect "varnel: 'exprot' is not a varnel command; did you mean 'export'?" exprot "$T/s.smc"
expect "varnel: 'improt' is not a varnel objects command; did you mean 'import'?" objects improt
expect "varnel: info: unknown option '--rooom'; did you mean '--room'?" info "$T/s.smc" --rooom 3
expect "varnel: info: unknown option '--jsno'; did you mean '--json'?" info "$T/s.smc" --room 3 --jsno
expect "varnel: export: unknown option '--png-levle'; did you mean '--png-level'?" export "$T/s.smc" --room 0 -o x.png --png-levle=3
expect "varnel: objects import: unknown option '-o'; did you mean '--output'?" objects import "$T/s.smc" x.json --room 3 -o y
expect "varnel: info: unknown option '--zzzzzz'; see 'varnel info --help'" info "$T/s.smc" --zzzzzz
# A command's own usage texts name the command once, in the prefix.
expect "varnel: palette export: --output: cannot tell the format of 'x.txt': name it *.gpl (GIMP) or *.pal (JASC-PAL)" \
  palette export "$T/s.smc" --room 0 -o x.txt
expect "varnel: patch create: --output: cannot tell the format of 'x.zz': name it *.bps or *.ips, or give --format bps|ips" \
  patch create "$T/s.smc" "$T/s.smc" -o x.zz
expect "varnel: patch apply: --output: give -o OUTPUT, or --in-place to change ORIGINAL itself" patch apply "$T/s.smc" x.bps
# CLI11's own texts after the command, and ours: every line starts with "varnel: ".
for args in "info" "export $T/s.smc --room 0 -o x.png --png-level 13" "info $T/s.smc --room 1C0" \
            "export $T/s.smc --room 0 --format jpg -o x" ""; do
  $VARNEL $args > /dev/null 2> "$T/err"
  [ $? -eq 2 ] || fail "'varnel $args' must be a usage error"
  [ "$(wc -l < "$T/err")" -eq 1 ] && grep -q "^varnel: " "$T/err" || fail "'varnel $args': $(cat "$T/err")"
done
grep -qx "varnel: a command is required: info, decompress, .*; see 'varnel --help'" "$T/err" || fail "no command: $(cat "$T/err")"
expect "varnel: objects: a command is required: export, import; see 'varnel objects --help'" objects
echo "usage: all checks passed"
