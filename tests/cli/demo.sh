#!/usr/bin/env bash
# varnel demo-rom: writes the whole image, the same bytes every time, and fails cleanly.
set -u
varnel="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$varnel" demo-rom "$dir/a.smc" >"$dir/out" 2>"$dir/err" || fail "demo-rom exited $?: $(cat "$dir/err")"
size=$(stat -c %s "$dir/a.smc")
[ "$size" -eq 4194816 ] || fail "size $size, expected 4194816 (4 MiB + 512)"
head -c 512 "$dir/a.smc" | cmp -s - <(head -c 512 /dev/zero) || fail "copier header is not 512 zero bytes"

# Replacing an existing file gives the same bytes again.
cp "$dir/a.smc" "$dir/b.smc"
printf 'old' >"$dir/a.smc"
"$varnel" demo-rom "$dir/a.smc" >/dev/null 2>&1 || fail "could not replace an existing file"
cmp -s "$dir/a.smc" "$dir/b.smc" || fail "two builds differ"

# Room 0 of the written image loads without a single report.
"$varnel" info "$dir/a.smc" --room 0 >/dev/null 2>"$dir/err" || fail "info on room 0 failed: $(cat "$dir/err")"
[ -s "$dir/err" ] && fail "info on room 0 reported: $(cat "$dir/err")"

# A place that cannot be written: exit 1, a message naming it, nothing left behind.
"$varnel" demo-rom "$dir/missing/x.smc" >/dev/null 2>"$dir/err"
rc=$?
[ "$rc" -eq 1 ] || fail "unwritable path: exit $rc, expected 1"
grep -q "missing/x.smc" "$dir/err" || fail "no message naming the path: $(cat "$dir/err")"
[ -e "$dir/missing" ] && fail "created something for an unwritable path"
"$varnel" demo-rom "$dir" >/dev/null 2>&1
[ $? -eq 1 ] || fail "a folder as OUT should exit 1"
mkdir "$dir/ro" && chmod 555 "$dir/ro"
if [ "$(id -u)" -ne 0 ]; then
  "$varnel" demo-rom "$dir/ro/x.smc" >/dev/null 2>&1 && fail "wrote into a read-only folder"
  [ -z "$(ls -A "$dir/ro")" ] || fail "left files in a read-only folder"
fi
chmod 755 "$dir/ro"

# A missing argument is a usage error.
"$varnel" demo-rom >/dev/null 2>&1
[ $? -eq 2 ] || fail "no OUT argument should exit 2"
ls "$dir" | grep -q tmp && fail "temporary files left: $(ls "$dir")"
echo ok
