#!/usr/bin/env bash
# varnel info: a hand-built room described as JSON and as text, and the error paths.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A ROM with room 0x12: header at 0x21000 with two entrances, one exit, one event and two chests;
# literal streams for the six compressed structures. Variants: "long" makes Map_16 one byte too
# long (a warning), "bad" makes GFX copy from before its first byte.
make_rom() {
python3 - "$1" "$2" <<'PY'
import struct, sys
path, variant = sys.argv[1], sys.argv[2]
rom = bytearray(0x400200)

def put(at, data): rom[at:at + len(data)] = data
def ptr(entry, offset):
    snes = offset - 0x200 + 0xC00000
    put(entry, bytes([snes & 0xFF, (snes >> 8) & 0xFF, snes >> 16]))
def words(*ws): return b"".join(struct.pack("<H", w) for w in ws)

class Stream:
    def __init__(self): self.out, self.group, self.word, self.bits = bytearray(), bytearray(), 0, 0
    def bit(self, b):
        self.word |= b << self.bits
        self.bits += 1
        if self.bits == 16: self.flush()
    def flush(self):
        self.out += struct.pack("<H", self.word) + self.group
        self.group, self.word, self.bits = bytearray(), 0, 0
    def literal(self, v): self.bit(1); self.group.append(v); return self
    def copy(self, distance, count):
        d = 0x2000 - distance
        self.bit(0); self.bit(1); self.group += bytes([d & 0xFF, (d >> 8) << 3, count - 1]); return self
    def run(self, v, n):
        self.literal(v); n -= 1
        while n > 0: self.copy(1, min(n, 256)); n -= 256
        return self
    def end(self): self.bit(0); self.bit(1); self.group += b"\x00\xF0\x00"; self.flush(); return bytes(self.out)

H, MAP32, MAP, GFX, MAP16, BG, MAPDIR, PAL = 0x21000, 0x2A000, 0x2C000, 0x30000, 0x38000, 0x3C000, 0x3E000, 0x40000
h = bytearray(23)
h[4], h[5], h[6] = 5, 0x0A, 0x20
def field(f, target): h[f:f + 2] = struct.pack("<H", target - f)
ent = len(h); h += words(16, 32, 48, 64, 56 * 32, 58 * 32, 50 * 32, 52 * 32) + words(0, 0, 0, 0, 0, 0, 0, 0)
ex = len(h); h += words(0x40, 0x60) + bytes([1, 2]) + words(0x13) + bytes([3, 4]) + words(0xFFFF)
empty = len(h); h += words(0xFFFF)
ev = len(h); h += words(0x80, 0xA0) + bytes([0, 3]) + words(0x1234, 0x42) + words(0xFFFF)
ch = len(h); h += words(2, 0x55, 0x100, 0x120, 3, 4) + words(4, 0x56, 0x200, 0x220, 5, 6) + words(0xFFFF)
field(7, ent); field(9, ex); field(19, ev); field(21, ch)
for f in (11, 13, 15, 17): field(f, empty)
h[0:2] = struct.pack("<H", MAP - H); h[2:4] = struct.pack("<H", MAP32 - H - 2)
put(H, h)

ptr(0x1AE86 + 3 * 0x12, H)
ptr(0x1B417 + 3 * 5, MAP16); ptr(0x1B3C6 + 3 * 5, MAPDIR)
ptr(0x1B468 + 3 * 0x0A, GFX); ptr(0x1B4B0 + 3 * 0x20, PAL)
rom[0x1B5D9 + 4 * 0x12] = 1; ptr(0x1B5DA + 4 * 0x12, BG)
gfx = Stream().run(0, 0x8000).end() if variant != "bad" else Stream().literal(1).copy(9, 3).end()
put(GFX, gfx)
put(MAP16, Stream().run(0x11, 0x2001 if variant == "long" else 0x2000).end())
# Map_32: block 0 in use, block 1 empty, block 2 in use: compaction leaves two blocks after the empty one.
put(MAP32, Stream().literal(1).literal(0).run(0, 14).literal(2).literal(0).end())
put(MAP, Stream().run(0, 0x2000).end())
put(BG, Stream().run(0x22, 0x1000).end())
put(MAPDIR, Stream().run(0x33, 0x1000).end())
put(PAL, words(0x7FFF) + bytes(0xDE))
open(path, "wb").write(rom)
PY
}

# Happy path, JSON.
make_rom "$T/room.smc" ok || fail "building the test ROM"
"$VARNEL" info "$T/room.smc" --room 12 --json > "$T/out.json" 2> "$T/err" || fail "info --json exited $?"
[ -s "$T/err" ] && fail "a clean room printed on stderr: $(cat "$T/err")"
python3 - "$T/out.json" <<'PY' || fail "JSON content"
import json, sys
j = json.load(open(sys.argv[1]))
keys = ["format", "version", "roomNumber", "ok", "headerAddress", "mapAddress", "map32Address", "map16Number", "map16Address",
        "mapDirAddress", "gfxNumber", "gfxAddress", "paletteNumber", "paletteAddress", "backgroundAddress",
        "backgroundSelector", "headerLength", "lengths", "map32Length", "entrances", "exits", "events",
        "chests", "reports"]
assert sorted(j) == sorted(keys), sorted(j)
assert j["format"] == "varnel-info" and j["version"] == 1 and j["ok"] is True
assert open(sys.argv[1]).read().count("\n") == 1, "one room, one line"
expect = dict(roomNumber=0x12, headerAddress=0x21000, mapAddress=0x2C000, map32Address=0x2A000,
              map16Number=5, map16Address=0x38000, mapDirAddress=0x3E000, gfxNumber=0x0A,
              gfxAddress=0x30000, paletteNumber=0x20, paletteAddress=0x40000, backgroundAddress=0x3C000,
              backgroundSelector=1, headerLength=23 + 32 + 12 + 2 + 12 + 26, map32Length=24)
for k, v in expect.items(): assert j[k] == v, (k, j[k], v)
assert j["lengths"] == dict(gfx=0x8000, map16=0x2000, map32=18, map=0x2000, background=0x1000,
                            mapDir=0x1000, palette=0xE0), j["lengths"]
assert len(j["entrances"]) == 2
assert j["entrances"][0] == dict(screenStart=[16, 32], characterStart=[48, 64],
                                 scrollMin=[56 * 32, 50 * 32], scrollMax=[58 * 32, 52 * 32]), j["entrances"][0]
assert j["exits"] == [dict(x=0x40, y=0x60, width=32, height=48, room=0x13, entrance=3, direction=4)], j["exits"]
assert j["events"] == [dict(x=0x80, y=0xA0, width=16, height=64, okToRun=0x1234, id=0x42)], j["events"]
assert len(j["chests"]) == 2
assert j["chests"][1] == dict(visibility=4, uniqueId=0x56, x=0x200, y=0x220, textIndex=5, textIndex2=6)
assert j["reports"] == []
PY

# Happy path, text.
"$VARNEL" info "$T/room.smc" --room 0x12 > "$T/out.txt" || fail "info exited $?"
grep -q "headerAddress *0x21000" "$T/out.txt" || fail "text lacks the header address: $(cat "$T/out.txt")"
grep -q "Exits: 1" "$T/out.txt" || fail "text lacks the exit count"

# A structure too long for its buffer: a warning, still a success.
make_rom "$T/long.smc" long
"$VARNEL" info "$T/long.smc" --room 12 --json > "$T/long.json" 2> "$T/err" || fail "a warning made info fail"
grep -q "Structure too large, will be truncated Map_16 Data" "$T/err" || fail "warning not on stderr: $(cat "$T/err")"
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert j["lengths"]["map16"] == 0x2001; assert j["reports"] == [{"caption": "Structure too large, will be truncated", "text": "Map_16 Data"}], j["reports"]' "$T/long.json" \
  || fail "warning not in the JSON reports"

# A structure that cannot be decoded: the load fails.
make_rom "$T/bad.smc" bad
"$VARNEL" info "$T/bad.smc" --room 12 > "$T/out" 2> "$T/err"
[ $? -eq 1 ] || fail "a failed load must exit 1"
grep -q "Decompression of structure failed: Pixel Data" "$T/err" || fail "failure not reported: $(cat "$T/err")"

# Missing file: exit 1 with the open failure and the path.
"$VARNEL" info "$T/missing.smc" --room 0 > "$T/out" 2> "$T/err"
[ $? -eq 1 ] || fail "missing file must exit 1"
grep -qF "Couldn't open file: $T/missing.smc" "$T/err" || fail "missing file message: $(cat "$T/err")"
[ -s "$T/out" ] && fail "missing file printed on stdout"

# Bad room numbers and a missing --room are usage errors.
for room in 1C0 0x1c0 zz -1 ""; do
  "$VARNEL" info "$T/room.smc" --room "$room" > "$T/out" 2> "$T/err"
  [ $? -eq 2 ] || fail "room '$room' must exit 2"
  [ -s "$T/err" ] || fail "room '$room' gave no message"
done
"$VARNEL" info "$T/room.smc" > /dev/null 2>&1
[ $? -eq 2 ] || fail "a missing --room must exit 2"
"$VARNEL" info "$T/room.smc" --room 1BF > /dev/null 2> "$T/err"
[ $? -le 1 ] || fail "room 1BF is valid"

# The sample ROM, when the demo-rom command is there.
if "$VARNEL" demo-rom "$T/demo.smc" > /dev/null 2>&1 && [ -s "$T/demo.smc" ]; then
  "$VARNEL" info "$T/demo.smc" --room 0 --json > "$T/demo.json" || fail "info on the sample ROM exited $?"
  python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert j["lengths"]["gfx"] > 0 and j["reports"] == [], j["reports"]' "$T/demo.json" \
    || fail "sample ROM: $(cat "$T/demo.json")"
fi

echo "info: all checks passed"
