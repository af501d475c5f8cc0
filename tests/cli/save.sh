#!/usr/bin/env bash
# varnel save-map / insert: a room of the sample ROM goes through a map definition into a copy
# of the ROM; it loads again as saved, and every other room keeps its content.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null || fail "demo-rom exited $?"
cp "$T/demo.smc" "$T/copy.smc"
ROOMS="0 1 2 3 4 5"
R=2

# Each room as "Save to Map as..." stores it; prints its eight files, one a line.
save_rooms() {  # ROM DIR
  for r in $ROOMS; do
    mkdir -p "$2/$r"
    "$VARNEL" save-map "$1" --room "$r" -o "$2/$r/room.vnm" > "$2/$r/files" 2> "$2/$r/err" \
      || fail "save-map room $r of $1 exited $?: $(cat "$2/$r/err")"
    grep -qxF "Map saved to file $2/$r/room.vnm" "$2/$r/err" || fail "no success line for room $r"
    [ "$(wc -l < "$2/$r/files")" -eq 8 ] || fail "save-map room $r listed $(wc -l < "$2/$r/files") files"
  done
}
save_rooms "$T/demo.smc" "$T/before"

# Room R into the copy, through its own definition.
mkdir -p "$T/map"
"$VARNEL" save-map "$T/demo.smc" --room $R -o "$T/map/r.vnm" > /dev/null 2>&1 || fail "save-map of room $R"
out=$("$VARNEL" insert "$T/copy.smc" --map "$T/map/r.vnm" --scratchpad 2> "$T/err") || fail "insert exited $?: $(cat "$T/err")"
grep -qxF "Map saved to ROM $T/copy.smc" "$T/err" || fail "no success line: $(cat "$T/err")"
[ "$(grep -c ' at 0x' <<< "$out")" -eq 6 ] || fail "insert listed: $out"
first=$(sed -n '1s/.* at 0x\([0-9A-F]*\),.*/\1/p' <<< "$out")
[ "$first" = "088000" ] || fail "palette went to $first"
block=$(sed -n 's/^room header.* at 0x\([0-9A-F]*\),.*/\1/p' <<< "$out")
[ -n "$block" ] || fail "no room block in: $out"
[ "$(stat -c %s "$T/copy.smc")" -eq "$(stat -c %s "$T/demo.smc")" ] || fail "the image changed size"
cmp -s "$T/copy.smc" "$T/demo.smc" && fail "the image did not change"

save_rooms "$T/copy.smc" "$T/after"

python3 - "$T" "$R" "$block" $ROOMS <<'PY' || fail "content differs"
import sys
t, saved, block, rooms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 16), [int(r) for r in sys.argv[4:]]

def files(side, r):
    return [open(p.strip(), "rb").read() for p in open(f"{t}/{side}/{r}/files")]

def header_address(side, r):
    return int(open(f"{t}/{side}/{r}/room.vnm", "rb").read().split(b"\n")[1].split()[0], 16)

def word(b, i):
    return b[i] | b[i + 1] << 8

def direct_fields(h):
    # Header indices of the sub-list addresses of the Sprite and ???2 lists.
    out = []
    for field in (13, 15):
        at = field + word(h, field)
        while at + 2 < len(h) and word(h, at) != 0xFFFF:
            out.append(at + 2)
            at += 4
    return out

ok = True
for r in rooms:
    a, b = files("before", r), files("after", r)
    for n, (x, y) in enumerate(zip(a, b)):
        if r == saved and n == 0:
            continue
        if x != y:
            print(f"room {r}: structure file {n} differs", file=sys.stderr)
            ok = False
    if r != saved and a[0] != b[0]:
        print(f"room {r}: header differs", file=sys.stderr)
        ok = False

# The saved room's header: found at the room block, the same from byte 4 on, its sub-list
# addresses moved into the new bank position.
old, new = header_address("before", saved), header_address("after", saved)
if new != block:
    print(f"room header at {new:X}, inserted at {block:X}", file=sys.stderr)
    ok = False
h0, h1 = files("before", saved)[0], files("after", saved)[0]
moved = set()
for i in direct_fields(h0):
    moved |= {i, i + 1}
    shift = ((new - 0x200) & 0xFFFF) - ((old - 0x200) & 0xFFFF)
    if (word(h1, i) - word(h0, i)) & 0xFFFF != shift & 0xFFFF:
        print(f"sub-list address at {i} not relocated", file=sys.stderr)
        ok = False
if len(h0) != len(h1) or any(h0[i] != h1[i] for i in range(4, len(h0)) if i not in moved):
    print("saved header differs", file=sys.stderr)
    ok = False
sys.exit(0 if ok else 1)
PY

# Nothing chosen: the image stays as it is and the save still succeeds.
cp "$T/demo.smc" "$T/none.smc"
"$VARNEL" insert "$T/none.smc" --map "$T/map/r.vnm" --without palette,map16,background,room,gfx > /dev/null 2> "$T/err" \
  || fail "insert of nothing exited $?"
grep -qxF "Map saved to ROM $T/none.smc" "$T/err" || fail "insert of nothing: $(cat "$T/err")"
cmp -s "$T/none.smc" "$T/demo.smc" || fail "insert of nothing changed the image"

# A definition naming a file outside its folder is refused; the image stays untouched.
sed 's/^GRAPHx\([0-9A-F]*\)\.bin/..\/GRAPHx\1.bin/' "$T/map/r.vnm" > "$T/map/bad.vnm"
cp "$T/map/GRAPHx"*.bin "$T/"
"$VARNEL" insert "$T/none.smc" --map "$T/map/bad.vnm" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "insert of a refused name did not exit 1"
grep -q "^varnel: Couldn't open file: \.\./GRAPHx" "$T/err" || fail "refused name: $(cat "$T/err")"
cmp -s "$T/none.smc" "$T/demo.smc" || fail "a refused definition changed the image"

# A damaged number in a definition: one line naming the line and the value, exit 1, nothing
# written (in place, --output, --dry-run), never a pointer redirected past its table.
cp "$T/demo.smc" "$T/victim.smc"
while IFS='|' read -r line value expect; do
  [ -z "$line" ] && continue
  mkdir -p "$T/bad"
  cp "$T/map/"* "$T/bad/"
  sed -i "${line}s/^[0-9A-F]*/$value/" "$T/bad/r.vnm"
  for extra in "" "--dry-run" "--output $T/never.smc"; do
    "$VARNEL" insert "$T/victim.smc" --map "$T/bad/r.vnm" $extra > "$T/out" 2> "$T/err"
    rc=$?
    [ $rc -eq 1 ] || fail "line $line = $value ($extra): exit $rc"
    [ "$(cat "$T/err")" = "varnel: Couldn't open file: $T/bad/r.vnm, line $line: $expect" ] \
      || fail "line $line = $value ($extra): $(cat "$T/err")"
    [ -s "$T/out" ] && fail "line $line = $value ($extra) printed placements: $(cat "$T/out")"
    [ -e "$T/never.smc" ] && fail "line $line = $value: --output wrote an image"
  done
  cmp -s "$T/victim.smc" "$T/demo.smc" || fail "line $line = $value changed the image"
done <<'EOF'
1|1C0|Room/Background Number 1C0 is not a room number (0 to 1BF)
1|FFFFFFFF|Room/Background Number FFFFFFFF is not a room number (0 to 1BF)
1|-1|Room/Background Number "-1" is not a hexadecimal number
7|1B|Map_16/Map_Dir Number 1B is not an entry of the Map_16 and Map_Dir tables (0 to 1A)
12|FFFF|GFX Number FFFF is not an entry of the GFX table (0 to 17)
15|63|Palette Number 63 is not an entry of the palette table (0 to 62)
15|ZZZZ|Palette Number "ZZZZ" is not a hexadecimal number
2|400200|Room Address 400200 is not a ROM address (0 to 4001FF)
EOF

# Failures: exit 1 with the usual box; usage errors exit 2.
"$VARNEL" insert "$T/missing.smc" --map "$T/map/r.vnm" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "insert into a missing image did not exit 1"
grep -qxF "varnel: Couldn't open file: $T/missing.smc (No such file or directory)" "$T/err" || fail "missing image: $(cat "$T/err")"
"$VARNEL" insert "$T" --map "$T/map/r.vnm" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "insert into a folder did not exit 1"
"$VARNEL" save-map "$T/demo.smc" --room 0 -o "$T/nowhere/r.vnm" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "save-map into a missing folder did not exit 1"
grep -qxF "varnel: Couldn't open file: $T/nowhere/r.vnm (the folder $T/nowhere does not exist)" "$T/err" \
  || fail "missing folder: $(cat "$T/err")"
for args in "save-map $T/demo.smc --room 1C0 -o $T/x.vnm" "insert $T/none.smc --map $T/map/r.vnm --without floor" \
            "insert $T/none.smc --map $T/map/r.vnm --at 400200" "insert $T/none.smc --map $T/map/r.vnm --continue zz"; do
  $VARNEL $args > /dev/null 2>&1
  [ $? -eq 2 ] || fail "'$args' did not exit 2"
done
cmp -s "$T/none.smc" "$T/demo.smc" || fail "a refused command changed the image"
echo "ok"
