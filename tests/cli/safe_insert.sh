#!/usr/bin/env bash
# varnel insert never destroys an image: what the image uses is skipped, headerless images give
# the same bytes, images of the wrong size are refused untouched; --output, --backup and
# --fix-checksum; varnel info --used and --checksum.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null || fail "demo-rom exited $?"
for r in 2 3; do
  mkdir -p "$T/map$r"
  "$VARNEL" save-map "$T/demo.smc" --room $r -o "$T/map$r/r.vnm" > "$T/orig$r" 2>&1 || fail "save-map of room $r"
done

# Two inserts in two runs from the default address: the second goes behind the first, with a
# warning that names what it would have overwritten; both rooms load with their own content.
cp "$T/demo.smc" "$T/two.smc"
"$VARNEL" insert "$T/two.smc" --map "$T/map2/r.vnm" > "$T/out2" 2> "$T/err2" || fail "first insert: $(cat "$T/err2")"
grep -q "Address" "$T/err2" && fail "the first insert into a fresh image warned: $(cat "$T/err2")"
grep -q "^palette  *at 0x088000," "$T/out2" || fail "the first insert did not start at 88000: $(cat "$T/out2")"
"$VARNEL" insert "$T/two.smc" --map "$T/map3/r.vnm" > "$T/out3" 2> "$T/err3" || fail "second insert: $(cat "$T/err3")"
grep -q "^varnel: Warning....! Address 88000 is in use by palette 0x" "$T/err3" || fail "second insert: $(cat "$T/err3")"
for r in 2 3; do
  mkdir -p "$T/back$r"
  "$VARNEL" save-map "$T/two.smc" --room $r -o "$T/back$r/r.vnm" > "$T/files$r" 2> /dev/null || fail "room $r does not load"
  # The structure files after the header (whose sub-list addresses move with it), in order.
  paste -d ' ' <(sed -n '2,$p' "$T/files$r") <(grep '\.bin$' "$T/orig$r" | sed -n '2,$p') | while read -r a b; do
    cmp -s "$a" "$b" || fail "room $r: $(basename "$a") differs from $(basename "$b") after both inserts"
  done || exit 1
done

# An address on the pointer tables is skipped with the warning.
cp "$T/demo.smc" "$T/at.smc"
"$VARNEL" insert "$T/at.smc" --map "$T/map2/r.vnm" --at 1B000 > /dev/null 2> "$T/err" || fail "insert --at 1B000"
grep -qxF "varnel: Warning....! Address 1B000 is in use by the pointer tables: writing palette at 1BCD9 instead." "$T/err" \
  || fail "--at on the tables: $(cat "$T/err")"
"$VARNEL" info "$T/at.smc" --room 2 > /dev/null 2>&1 || fail "room 2 does not load after --at 1B000"

# A headerless image: the same info and, after the same insert, the same ROM bytes.
tail -c +513 "$T/demo.smc" > "$T/bare.sfc"
"$VARNEL" info "$T/demo.smc" --room 2 --json > "$T/a.json" 2>&1 || fail "info with header"
"$VARNEL" info "$T/bare.sfc" --room 2 --json > "$T/b.json" 2>&1 || fail "info headerless: $(cat "$T/b.json")"
cmp -s "$T/a.json" "$T/b.json" || fail "info differs for the headerless image"
cp "$T/demo.smc" "$T/with.smc"
"$VARNEL" insert "$T/with.smc" --map "$T/map2/r.vnm" > "$T/o1" 2>/dev/null || fail "insert with header"
"$VARNEL" insert "$T/bare.sfc" --map "$T/map2/r.vnm" > "$T/o2" 2>/dev/null || fail "insert headerless"
cmp -s "$T/o1" "$T/o2" || fail "inserts placed differently"
[ "$(stat -c %s "$T/bare.sfc")" -eq 4194304 ] || fail "the headerless image changed size"
tail -c +513 "$T/with.smc" | cmp -s - "$T/bare.sfc" || fail "headerless image differs from the one with the header"

# Images of the wrong size: refused with one line, nothing written.
head -c 4194305 "$T/demo.smc" > "$T/odd.smc"
head -c 2097664 "$T/demo.smc" > "$T/short.smc"
for img in odd short; do
  cp "$T/$img.smc" "$T/$img.orig"
  "$VARNEL" insert "$T/$img.smc" --map "$T/map2/r.vnm" > /dev/null 2> "$T/err"
  [ $? -eq 1 ] || fail "insert into the $img image did not exit 1"
  [ "$(wc -l < "$T/err")" -eq 1 ] || fail "$img image: $(cat "$T/err")"
  grep -q "^varnel: Not a ROM image of the game: $T/$img.smc " "$T/err" || fail "$img image: $(cat "$T/err")"
  cmp -s "$T/$img.smc" "$T/$img.orig" || fail "the $img image was written"
  [ "$(ls "$T" | grep -c "^\.")" -eq 0 ] || fail "a temporary file was left"
done

# --output: a new image, the original untouched. --backup: the old bytes beside the image.
cp "$T/demo.smc" "$T/orig.smc"
"$VARNEL" insert "$T/orig.smc" --map "$T/map2/r.vnm" --output "$T/new.smc" > /dev/null 2> "$T/err" || fail "--output"
cmp -s "$T/orig.smc" "$T/demo.smc" || fail "--output changed the original"
cmp -s "$T/new.smc" "$T/with.smc" || fail "--output wrote other bytes than an insert in place"
cp "$T/demo.smc" "$T/b.smc"
out=$("$VARNEL" insert "$T/b.smc" --map "$T/map2/r.vnm" --backup 2>/dev/null) || fail "--backup"
grep -qxF "backup $T/b.bak" <<< "$out" || fail "--backup printed: $out"
cmp -s "$T/b.bak" "$T/demo.smc" || fail "the backup is not the old image"
cmp -s "$T/b.smc" "$T/with.smc" || fail "--backup changed what was written"
[ -e "$T/with.bak" ] && fail "a backup was made without --backup"

# The checksum: wrong in the sample, right after --fix-checksum, reported by info.
"$VARNEL" insert "$T/b.smc" --map "$T/map2/r.vnm" --fix-checksum > /dev/null 2>&1 || fail "--fix-checksum"
"$VARNEL" info "$T/b.smc" --checksum > "$T/sum" 2>&1 || fail "info --checksum"
grep -q ": right$" "$T/sum" || fail "checksum after --fix-checksum: $(cat "$T/sum")"
"$VARNEL" info "$T/b.smc" --checksum --json | python3 -c '
import json, sys
c = json.load(sys.stdin)["checksum"]
assert c["right"] and c["stored"] == c["computed"] and c["stored"] ^ c["complement"] == 0xFFFF, c
' || fail "info --checksum --json"

# info --used: the tables, the internal header and the rooms' structures, as JSON and as text.
"$VARNEL" info "$T/demo.smc" --used --json > "$T/used.json" || fail "info --used --json"
python3 - "$T/used.json" <<'PY' || fail "info --used content"
import json, sys
u = json.load(open(sys.argv[1]))["used"]
kinds = {r["kind"] for r in u["ranges"]}
copier = [r for r in u["ranges"] if r["kind"] == "copierHeader"]
assert [(r["begin"], r["end"]) for r in copier] == [(0, 0x200)], copier
assert {"internalHeader", "pointerTables", "roomHeader", "map", "map32", "background", "map16", "mapDir", "gfx",
        "palette"} <= kinds, kinds
tables = [r for r in u["ranges"] if r["kind"] == "pointerTables"][0]
assert (tables["begin"], tables["end"]) == (0x1AE86, 0x1BCD9), tables
assert all(r["begin"] < r["end"] for r in u["ranges"])
assert sorted(u["ranges"], key=lambda r: (r["begin"], r["end"])) == u["ranges"]
assert u["usedBytes"] > 0x1000
PY
"$VARNEL" info "$T/demo.smc" --used | grep -q "^  01AE86-01BCD9 .*the pointer tables$" || fail "info --used text"
"$VARNEL" info "$T/demo.smc" > /dev/null 2>&1
[ $? -eq 2 ] || fail "info without --room, --used or --checksum did not exit 2"
echo "ok"
