#!/usr/bin/env bash
# Every write error is reported: each command that writes standard output, run into /dev/full,
# prints one report and exits 1; -o /dev/stdout and -o /dev/stderr write to that stream (the
# link stays); a FIFO or folder as an output says why.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1  # nothing lands beside the caller
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/d.smc" > /dev/null || fail "demo-rom"
mkdir "$T/m"
"$VARNEL" save-map "$T/d.smc" --room 2 -o "$T/m/r.vnm" > /dev/null 2>&1 || fail "save-map"
"$VARNEL" objects export "$T/d.smc" --room 2 -o "$T/r2.json" || fail "objects export"

if [ -w /dev/full ]; then
  while IFS= read -r cmd; do
    eval "set -- $cmd"
    "$VARNEL" "$@" > /dev/full 2> "$T/err"
    rc=$?
    [ $rc -eq 1 ] || fail "$cmd into /dev/full exited $rc"
    [ "$(wc -l < "$T/err")" -eq 1 ] || fail "$cmd into /dev/full: $(cat "$T/err")"
    grep -qE "^varnel: Out of Hard Drive Space! standard output \((No space left on device|write failed)\)$" "$T/err" \
      || fail "$cmd into /dev/full: $(cat "$T/err")"
  done <<EOF
info $T/d.smc --room 2
info $T/d.smc --room 2 --json
info $T/d.smc --room all
info $T/d.smc --used
info $T/d.smc --used --json
info $T/d.smc --checksum
objects export $T/d.smc --room 2
objects export $T/d.smc --room 0-3
insert $T/d.smc --map $T/m/r.vnm --dry-run
insert $T/d.smc --map $T/m/r.vnm --dry-run --json
objects import $T/d.smc $T/r2.json --room 2 --dry-run --json
export $T/d.smc --room 2 -o - --format png
export $T/d.smc --room 2 -o - --format bmp
decompress $T/d.smc --offset 0x20200 -o -
compress $T/r2.json -o -
--help
EOF
  # The sample ROM's data itself goes to the stream it names.
  "$VARNEL" demo-rom /dev/stdout > /dev/full 2> "$T/err"
  [ $? -eq 1 ] || fail "demo-rom /dev/stdout into /dev/full did not exit 1"
  [ "$(cat "$T/err")" = "varnel: Couldn't write file: /dev/stdout (No space left on device)" ] \
    || fail "demo-rom /dev/stdout into /dev/full: $(cat "$T/err")"
fi

# -o /dev/stdout and /dev/stderr are the streams: the bytes arrive there, the links stay.
"$VARNEL" objects export "$T/d.smc" --room 2 -o /dev/stdout > "$T/via-stdout.json" || fail "-o /dev/stdout"
cmp -s "$T/via-stdout.json" "$T/r2.json" || fail "-o /dev/stdout wrote other bytes"
"$VARNEL" objects export "$T/d.smc" --room 2 -o /dev/stderr 2> "$T/via-stderr.json" > /dev/null || fail "-o /dev/stderr"
cmp -s "$T/via-stderr.json" "$T/r2.json" || fail "-o /dev/stderr wrote other bytes"
"$VARNEL" insert "$T/d.smc" --map "$T/m/r.vnm" --output /dev/stdout > "$T/via-stdout.smc" 2> "$T/err" \
  || fail "insert --output /dev/stdout: $(cat "$T/err")"
"$VARNEL" insert "$T/d.smc" --map "$T/m/r.vnm" --output "$T/file.smc" > "$T/lines" 2> /dev/null || fail "insert --output"
cmp -s "$T/via-stdout.smc" "$T/file.smc" || fail "insert --output /dev/stdout wrote other bytes than into a file"
grep -qF "$(head -1 "$T/lines")" "$T/err" || fail "insert --output /dev/stdout: the placement lines are not on stderr"
[ -L /dev/stdout ] || [ -c /dev/stdout ] || fail "/dev/stdout is no longer a link"

# Outputs that are not files, with the reason.
mkfifo "$T/fifo"
mkdir "$T/dir.json"
timeout 20 "$VARNEL" objects export "$T/d.smc" --room 2 -o "$T/fifo" 2> "$T/err"
[ $? -eq 1 ] || fail "export into a FIFO nobody reads did not exit 1"
grep -qxF "varnel: Couldn't open file: $T/fifo (no program reads from it)" "$T/err" || fail "FIFO: $(cat "$T/err")"
"$VARNEL" objects export "$T/d.smc" --room 2 -o "$T/dir.json" 2> "$T/err"
[ $? -eq 1 ] || fail "export onto a folder did not exit 1"
grep -qxF "varnel: Couldn't open file: $T/dir.json (not a regular file)" "$T/err" || fail "folder: $(cat "$T/err")"
timeout 20 "$VARNEL" save-map "$T/d.smc" --room 2 -o "$T/fifo" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "save-map onto a FIFO did not exit 1"
grep -qxF "varnel: Couldn't open file: $T/fifo (not a regular file)" "$T/err" || fail "save-map onto a FIFO: $(cat "$T/err")"
exit 0
