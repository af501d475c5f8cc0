#!/usr/bin/env bash
# A save is planned on the image in memory and committed once: images larger than 4 MiB + 512
# keep every byte through --output and --dry-run of insert and objects import, the dry run
# places exactly as the real save, nothing goes to the temporary folder, an --output that is the
# image under another name takes the image's lock, and backups are never thrown away.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'chmod -R u+w "$T"; rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# No temporary folder to write to: a save that wanted one fails.
export TMPDIR="$T/no-such-folder"

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null || fail "demo-rom"
mkdir "$T/map"
"$VARNEL" save-map "$T/demo.smc" --room 2 -o "$T/map/r.vnm" > /dev/null || fail "save-map"
"$VARNEL" objects export "$T/demo.smc" --room 2 -o "$T/r2.json" || fail "objects export"

# 6 MiB of ROM, with and without the copier header; the bytes past 4 MiB are a pattern.
python3 - "$T" <<'PY'
import sys
t = sys.argv[1]
d = open(t + "/demo.smc", "rb").read()
tail = bytes((i * 7 + 3) & 0xFF for i in range(0x200000))
open(t + "/big.smc", "wb").write(d + tail)            # 0x600200: headered
open(t + "/big.sfc", "wb").write(d[0x200:] + tail)    # 0x600000: headerless
open(t + "/odd.sfc", "wb").write(d[0x200:] + tail[:0x8000])  # 0x408000: headerless
PY

# The dry run's placement lines are the real save's, and --output writes the image an in-place
# save writes, whole.
for img in big.smc big.sfc odd.sfc; do
  size=$(stat -c %s "$T/$img")
  cp "$T/$img" "$T/orig-$img"
  for cmd in insert import; do
    cp "$T/$img" "$T/inplace-$img"
    if [ $cmd = insert ]; then
      args=(insert "$T/$img" --map "$T/map/r.vnm")
      inplace=(insert "$T/inplace-$img" --map "$T/map/r.vnm")
    else
      args=(objects import "$T/$img" "$T/r2.json" --room 2)
      inplace=(objects import "$T/inplace-$img" "$T/r2.json" --room 2)
    fi
    "$VARNEL" "${args[@]}" --dry-run > "$T/dry" 2> "$T/dryerr" || fail "$img $cmd --dry-run: $(cat "$T/dryerr")"
    "$VARNEL" "${args[@]}" --output "$T/out-$img" > "$T/real" 2> "$T/err" || fail "$img $cmd --output: $(cat "$T/err")"
    cmp -s "$T/$img" "$T/orig-$img" || fail "$img $cmd --output changed the image"
    [ "$(stat -c %s "$T/out-$img")" -eq "$size" ] || fail "$img $cmd --output: $(stat -c %s "$T/out-$img") bytes, not $size"
    cmp -s <(tail -c 32768 "$T/out-$img") <(tail -c 32768 "$T/$img") \
      || fail "$img $cmd --output: the bytes past 4 MiB changed"
    diff <(grep -v "^dry run" "$T/dry") "$T/real" > /dev/null || fail "$img $cmd: the dry run placed otherwise"
    "$VARNEL" "${inplace[@]}" > "$T/inplace" 2>/dev/null || fail "$img $cmd in place"
    cmp -s "$T/inplace-$img" "$T/out-$img" || fail "$img $cmd: --output differs from the save in place"
    diff "$T/inplace" "$T/real" > /dev/null || fail "$img $cmd: in place placed otherwise"
    "$VARNEL" info "$T/out-$img" --room 1 > /dev/null 2>&1 || fail "$img $cmd: room 1 does not load from the output"
  done
done
[ -e "$T/no-such-folder" ] && fail "a save wrote into the temporary folder"

# A failed --output prints no placement lines: one report, exit 1.
mkdir "$T/folder.smc"
"$VARNEL" insert "$T/demo.smc" --map "$T/map/r.vnm" --output "$T/folder.smc" > "$T/out" 2> "$T/err"
[ $? -eq 1 ] || fail "--output onto a folder did not exit 1"
[ -s "$T/out" ] && fail "a failed --output printed: $(cat "$T/out")"
grep -qxF "varnel: Couldn't open file: $T/folder.smc (not a regular file)" "$T/err" || fail "--output onto a folder: $(cat "$T/err")"

# --output naming the image by another path takes the image's lock: while another save holds
# it, the run is refused and the image keeps the other save's bytes.
cp "$T/demo.smc" "$T/lock.smc"
ln "$T/lock.smc" "$T/hard.smc"
ln -s lock.smc "$T/soft.smc"
for other in "$T/hard.smc" "$T/soft.smc" "$T/./lock.smc"; do
  flock "$T/lock.smc" "$VARNEL" insert "$T/lock.smc" --map "$T/map/r.vnm" --output "$other" > /dev/null 2> "$T/err"
  [ $? -eq 1 ] || fail "--output $other under the lock did not exit 1"
  grep -q "is being saved by another run.  Saving to ROM halted.$" "$T/err" || fail "--output $other: $(cat "$T/err")"
  cmp -s "$T/lock.smc" "$T/demo.smc" || fail "--output $other wrote under another save's lock"
done
"$VARNEL" insert "$T/lock.smc" --map "$T/map/r.vnm" --output "$T/soft.smc" > /dev/null 2>&1 || fail "--output link"
[ -L "$T/soft.smc" ] || fail "--output through a link to the image replaced the link"
cmp -s "$T/lock.smc" "$T/demo.smc" && fail "--output naming the image by a link did not save into it"

# Backups: NAME.bak is made once and kept; later ones are NAME.2.bak, NAME.3.bak, ... of which
# the newest --keep-backups stay.
cp "$T/demo.smc" "$T/b.smc"
for i in 1 2 3 4 5; do
  cp "$T/b.smc" "$T/before$i"
  out=$("$VARNEL" insert "$T/b.smc" --map "$T/map/r.vnm" --backup --keep-backups 2 2>/dev/null) || fail "--backup run $i"
  want="$T/b.bak"
  [ $i -gt 1 ] && want="$T/b.$i.bak"
  grep -qxF "backup $want" <<< "$out" || fail "--backup run $i printed: $out"
done
cmp -s "$T/b.bak" "$T/demo.smc" || fail "b.bak is not the image before the first backed-up save"
cmp -s "$T/b.4.bak" "$T/before4" || fail "b.4.bak is not the image before the fourth save"
cmp -s "$T/b.5.bak" "$T/before5" || fail "b.5.bak is not the image before the fifth save"
[ "$(ls "$T" | grep -c '^b\..*bak$')" -eq 3 ] || fail "backups kept: $(ls "$T" | grep '^b\.')"
exit 0
