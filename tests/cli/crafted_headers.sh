#!/usr/bin/env bash
# Crafted room headers: thousands of Sprite and ???2 entries naming one sub-list, or tails of one,
# cost their header's bytes a few times at most in every output, and go through an objects
# export and import unchanged.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null || fail "demo-rom exited $?"
# Room 0's header copied to free space (bank C5) with its streams behind it, and lists added:
# 1500 ???2 entries naming one sub-list, 600 Sprite entries naming tails of one long sub-list.
python3 - "$T/demo.smc" "$T/crafted.smc" <<'PY' || fail "building the image"
import struct, sys
rom = bytearray(open(sys.argv[1], "rb").read())
def pointer(entry):
    return (rom[entry] | rom[entry + 1] << 8 | rom[entry + 2] << 16) - 0xC00000 + 0x200
old = pointer(0x1AE86)
word = lambda at: rom[at] | rom[at + 1] << 8
H = 0x50200
header = bytearray(0x3000)
header[4:7] = rom[old + 4:old + 7]
for field in (7, 9, 11, 17, 19, 21):  # every plain list empty: entrances none, the rest FF FF
    struct.pack_into("<H", header, field, 23 - field)
header[23:25] = b"\xff\xff"
sprites, unknown2 = 0x40, 0x40 + 4 * 600 + 2
struct.pack_into("<H", header, 13, sprites - 13)
struct.pack_into("<H", header, 15, unknown2 - 15)
long_list = 0x2200            # 70 records of 11 bytes, then FF FF
header[long_list:long_list + 770] = bytes((i * 7 + 1) % 0xF0 for i in range(770))
header[long_list + 770:long_list + 772] = b"\xff\xff"
for i in range(600):
    struct.pack_into("<HH", header, sprites + 4 * i, 0x0101 + i, long_list + 11 * (i % 64))
header[sprites + 4 * 600:sprites + 4 * 600 + 2] = b"\xff\xff"
small = 0x2600                # 4-byte records, then FF
header[small:small + 9] = bytes([1, 2, 3, 4, 5, 6, 7, 8, 0xFF])
for i in range(1500):
    struct.pack_into("<HH", header, unknown2 + 4 * i, 0x0202, small)
header[unknown2 + 4 * 1500:unknown2 + 4 * 1500 + 2] = b"\xff\xff"
used = 0x2609
map32 = old + 2 + word(old + 2)
map_ = old + word(old)
header = header[:used] + rom[map32:map32 + 0xC00] + rom[map_:map_ + 0xE00]  # each stream ends itself
struct.pack_into("<H", header, 2, used - 2)
struct.pack_into("<H", header, 0, used + 0xC00)
rom[H:H + len(header)] = header
snes = H - 0x200 + 0xC00000
rom[0x1AE86:0x1AE89] = bytes([snes & 0xFF, snes >> 8 & 0xFF, snes >> 16])
open(sys.argv[2], "wb").write(rom)
PY
used=$("$VARNEL" info "$T/crafted.smc" --room 0 --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["headerLength"])') \
  || fail "info --json"
[ "$used" -eq $((0x2609)) ] || fail "header length $used"

# Every output a few times the header's bytes, each shared sub-list once.
"$VARNEL" objects export "$T/crafted.smc" --room 0 -o "$T/a.json" || fail "objects export"
for out in "objects export $T/crafted.smc --room 0" "info $T/crafted.smc --room 0" "info $T/crafted.smc --room 0 --json"; do
  size=$($VARNEL $out | wc -c)
  [ "$size" -le $((16 * used)) ] || fail "'$out' wrote $size bytes for a header of $used"
done
python3 - "$T/a.json" <<'PY' || fail "shared sub-lists"
import json, sys
d = json.load(open(sys.argv[1]))
u, s = d["unknown2"], d["sprites"]
assert len(u) == 1500 and u[0]["bytes"] == "0102030405060708FF" and all(e == {"head": "0202", "sameAs": 0} for e in u[1:]), u[:3]
holders = [e for e in s if "bytes" in e]
assert len(holders) == 1 and len(s[0]["bytes"]) == 2 * 772, len(holders)
assert s[5] == {"head": "0601", "sameAs": 0, "offset": 55}, s[5]
PY

# Back in unchanged, and with one head changed: the sharing kept, the rest of the header too.
"$VARNEL" objects import "$T/crafted.smc" "$T/a.json" --room 0 --output "$T/b.smc" > /dev/null 2> "$T/err" \
  || fail "objects import: $(cat "$T/err")"
"$VARNEL" objects export "$T/b.smc" --room 0 -o "$T/b.json" || fail "export of the import"
cmp -s "$T/a.json" "$T/b.json" || fail "the document changed on its way through the ROM"
python3 - "$T/a.json" "$T/c.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["unknown2"][7]["sameAs"] = 3
open(sys.argv[2], "w").write(json.dumps(d))
PY
"$VARNEL" objects import "$T/crafted.smc" "$T/c.json" --room 0 --output "$T/never.smc" > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "a sameAs naming an entry without bytes was taken"
grep -qF "unknown2[7].sameAs: 3 is not an entry that holds its own sub-list" "$T/err" || fail "sameAs: $(cat "$T/err")"
[ -e "$T/never.smc" ] && fail "a refused document wrote an image"
echo "crafted headers: all checks passed"
