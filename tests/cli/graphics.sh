#!/usr/bin/env bash
# varnel graphics and palette export/import: the exported sheet as Pillow reads it, round trips
# (indexed as is, and the same sheet saved by Pillow as RGB and RGBA), the scratchpad, refused
# sheets and palettes that leave the image alone, and palettes through both formats.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Pillow (python3-pil) checks the sheets; the system's python3 has it when another comes first.
PY=python3
python3 -c 'import PIL' 2> /dev/null || PY=/usr/bin/python3
python3() { "$PY" "$@"; }

"$VARNEL" demo-rom "$T/s.smc" > /dev/null || fail "demo-rom"
cp "$T/s.smc" "$T/orig.smc"
# The decoded GFX and the palette bytes of a room, as the image holds them.
structures() {  # IMAGE ROOM OUT
  "$VARNEL" info "$1" --room "$2" --json > "$T/info.json" || fail "info $1"
  local gfx pal
  gfx=$(python3 -c 'import json,sys; print("%X" % json.load(open(sys.argv[1]))["gfxAddress"])' "$T/info.json")
  pal=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["paletteAddress"])' "$T/info.json")
  "$VARNEL" decompress "$1" --offset "0x$gfx" -o "$3.gfx" > /dev/null 2>&1 || fail "decompress GFX of $1"
  python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); open(sys.argv[3],"wb").write(d[int(sys.argv[2]):int(sys.argv[2])+0xE0])' \
    "$1" "$pal" "$3.pal"
}

# The export: an indexed 128 x 512 PNG whose palette is row 2's colours, as palette export says.
"$VARNEL" graphics export "$T/s.smc" --room 3 --palette-row 2 -o "$T/sheet.png" > /dev/null || fail "export"
"$VARNEL" palette export "$T/s.smc" --room 3 -o "$T/p.pal" > /dev/null || fail "palette export"
python3 - "$T/sheet.png" "$T/p.pal" <<'PY' || fail "the sheet as Pillow reads it"
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.mode == "P" and im.size == (128, 512), (im.mode, im.size)
lines = open(sys.argv[2]).read().split()
rows = [tuple(int(v) for v in lines[3 + 3 * i: 6 + 3 * i]) for i in range(128)]
pal = im.getpalette()[:48]
assert [tuple(pal[3 * i:3 * i + 3]) for i in range(16)] == rows[32:48], "PLTE is not row 2"
assert max(im.getdata()) <= 15
PY

# Unchanged sheet back (with the scratchpad): the same GFX bytes and the same palette bytes.
structures "$T/s.smc" 3 "$T/before"
"$VARNEL" graphics export "$T/s.smc" --room 3 -o "$T/row1.png" > /dev/null || fail "export row 1"
"$VARNEL" graphics import "$T/s.smc" "$T/row1.png" --room 3 --scratchpad --output "$T/same.smc" > "$T/out" 2> "$T/err" \
  || fail "import exited $?: $(cat "$T/err")"
grep -q "^compressed GFX *at 0x088000" "$T/out" || fail "placement: $(cat "$T/out")"
grep -q "GFX 0x0 is shared by number" "$T/out" || fail "no word of the shared GFX: $(cat "$T/out")"
[ "$(grep -c ' at 0x' "$T/out")" = 1 ] || fail "more than GFX was saved: $(cat "$T/out")"
structures "$T/same.smc" 3 "$T/after"
cmp -s "$T/before.gfx" "$T/after.gfx" || fail "the round trip changed GFX"
cmp -s "$T/before.pal" "$T/after.pal" || fail "the round trip changed the palette"
cmp -s "$T/s.smc" "$T/orig.smc" || fail "--output changed the source image"
# Through a pipe: the export on standard output, the import from standard input.
"$VARNEL" graphics export "$T/s.smc" --room 3 -o - 2> /dev/null | cmp -s - "$T/row1.png" || fail "export to stdout differs"
"$VARNEL" graphics export "$T/s.smc" --room 3 -o - 2> /dev/null |
  "$VARNEL" graphics import "$T/s.smc" - --room 3 --scratchpad --output "$T/piped.smc" > /dev/null 2>&1 || fail "import from stdin"
cmp -s "$T/piped.smc" "$T/same.smc" || fail "the piped import differs"
# Without --scratchpad only tiles 0 to 0x2FF are saved.
"$VARNEL" graphics import "$T/s.smc" "$T/row1.png" --room 3 --output "$T/short.smc" > /dev/null 2>&1 || fail "import without scratchpad"
structures "$T/short.smc" 3 "$T/short"
[ "$(stat -c %s "$T/short.gfx")" = $((0x6000)) ] || fail "without --scratchpad GFX is not 0x6000 bytes"
[ "$(stat -c %s "$T/after.gfx")" = $((0x8000)) ] || fail "with --scratchpad GFX is not 0x8000 bytes"
cmp -s -n $((0x6000)) "$T/short.gfx" "$T/before.gfx" || fail "tiles 0 to 0x2FF changed"

# Pillow saves the sheet as RGB and RGBA (tile 5 transparent): by colour, each pixel the lowest
# index of row 1 with its colour.
python3 - "$T/row1.png" "$T" <<'PY' || fail "making the RGB sheets"
import sys
from PIL import Image
im = Image.open(sys.argv[1]); t = sys.argv[2]
im.convert("RGB").save(t + "/rgb.png")
rgba = im.convert("RGBA")
for y in range(8):
    for x in range(40, 48): rgba.putpixel((x, y), (1, 2, 3, 0))
rgba.save(t + "/rgba.png")
pal = im.getpalette()[:48]
snap = lambda c: 0xF8 if c & 0xF8 == 0xF8 else (c & 0xF8) + (8 if c - (c & 0xF8) >= 4 else 0)
key = [tuple(snap(v) for v in pal[3 * i:3 * i + 3]) for i in range(16)]
lowest = [key.index(k) for k in key]
out = bytearray(65536); outa = bytearray(65536)
px = im.load()
for y in range(512):
    for x in range(128):
        off = ((y // 8) * 16 + x // 8) * 64 + (y % 8) * 8 + x % 8
        out[off] = lowest[px[x, y]]
        outa[off] = 0 if (y < 8 and 40 <= x < 48) else out[off]
open(t + "/rgb.expected", "wb").write(out); open(t + "/rgba.expected", "wb").write(outa)
PY
for kind in rgb rgba; do
  "$VARNEL" graphics import "$T/s.smc" "$T/$kind.png" --room 3 --scratchpad --output "$T/$kind.smc" > /dev/null 2>&1 \
    || fail "$kind import"
  "$VARNEL" graphics export "$T/$kind.smc" --room 3 -o "$T/$kind.back.png" > /dev/null || fail "$kind export"
  python3 - "$T/$kind.back.png" "$T/$kind.expected" <<'PY' || fail "$kind sheet gave other tiles"
import sys
from PIL import Image
im = Image.open(sys.argv[1]); px = im.load(); want = open(sys.argv[2], "rb").read()
for y in range(512):
    for x in range(128):
        off = ((y // 8) * 16 + x // 8) * 64 + (y % 8) * 8 + x % 8
        assert px[x, y] == want[off], (x, y, px[x, y], want[off])
PY
done

# Refused sheets: one line, exit 1, nothing written (in place or --output).
python3 - "$T/row1.png" "$T" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]); t = sys.argv[2]
im.crop((0, 0, 128, 256)).save(t + "/half.png")
bad = im.convert("RGB"); bad.putpixel((100, 300), (0x12, 0x34, 0x56)); bad.save(t + "/foreign.png")
wide = Image.new("P", (128, 512)); wide.putpalette(im.getpalette()[:48] + [1, 2, 3]); wide.putpixel((9, 17), 16)
wide.save(t + "/index16.png")
open(t + "/text.png", "w").write("not a picture\n")
PY
while IFS='|' read -r file message; do
  cp "$T/orig.smc" "$T/in.smc"
  "$VARNEL" graphics import "$T/in.smc" "$T/$file" --room 3 --output "$T/never.smc" > "$T/out" 2> "$T/err"
  [ $? = 1 ] || fail "$file: not exit 1"
  [ "$(wc -l < "$T/err")" = 1 ] || fail "$file: not one line: $(cat "$T/err")"
  grep -qF "$message" "$T/err" || fail "$file: message $(cat "$T/err")"
  [ -e "$T/never.smc" ] && fail "$file: an output was written"
  "$VARNEL" graphics import "$T/in.smc" "$T/$file" --room 3 > /dev/null 2>&1 && fail "$file: accepted in place"
  cmp -s "$T/in.smc" "$T/orig.smc" || fail "$file: the image changed"
done <<'CASES'
half.png|half.png: the picture is 128 x 256 pixels; a tile sheet is 128 x 512
foreign.png|foreign.png: pixel (100, 300) of tile 0x25C has colour #123456, which is not in palette row 1
index16.png|index16.png: pixel (9, 17) of tile 0x21 has colour index 16; a tile has only indices 0 to 15
text.png|text.png: not a PNG file
missing.png|missing.png: no such file
CASES

# A dry run says where GFX would go and writes nothing.
"$VARNEL" graphics import "$T/s.smc" "$T/rgb.png" --room 3 --dry-run --json > "$T/dry.json" 2> "$T/err" || fail "dry run"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["dryRun"] and [s["name"] for s in d["structures"]] == ["compressed GFX"], d' \
  "$T/dry.json" || fail "dry run JSON"
cmp -s "$T/s.smc" "$T/orig.smc" || fail "the dry run changed the image"

# Palettes: both formats round trip to the same palette bytes, saved as the palette alone.
"$VARNEL" palette export "$T/s.smc" --room 3 -o "$T/p.gpl" > /dev/null || fail "gpl export"
head -3 "$T/p.gpl" | grep -q "^Columns: 16" || fail "gpl header: $(head -3 "$T/p.gpl")"
[ "$(head -3 "$T/p.pal" | tr -d '\r' | tr '\n' ' ')" = "JASC-PAL 0100 128 " ] || fail "pal header"
for f in p.gpl p.pal; do
  "$VARNEL" palette import "$T/s.smc" "$T/$f" --room 3 --output "$T/$f.smc" > "$T/out" 2>&1 || fail "$f import: $(cat "$T/out")"
  grep -q "^palette *at 0x088000, 0xE0 bytes" "$T/out" || fail "$f placement: $(cat "$T/out")"
  structures "$T/$f.smc" 3 "$T/$f"
  cmp -s "$T/$f.pal" "$T/before.pal" || fail "$f round trip changed the palette"
done
# A GIMP palette written by hand: comments, names, a different Columns; row 0 is ignored, the
# rest stored at SNES precision (0x7B -> 0x78, 0x7C -> 0x80, 0xFF -> 0xF8).
{
  printf 'GIMP Palette\nName: hand made\nColumns: 4\n# a comment\n\n'
  for i in $(seq 0 127); do printf '123 124 255\tcolour %d\n' "$i"; done
} > "$T/hand.gpl"
"$VARNEL" palette import "$T/s.smc" "$T/hand.gpl" --room 3 --output "$T/hand.smc" > /dev/null 2>&1 || fail "hand-made gpl"
"$VARNEL" palette export "$T/hand.smc" --room 3 -o "$T/hand.pal" > /dev/null || fail "export of the hand-made palette"
python3 - "$T/hand.pal" "$T/p.pal" <<'PY' || fail "hand-made palette stored wrongly"
import sys
got = open(sys.argv[1]).read().split("\n")[3:131]
old = open(sys.argv[2]).read().split("\n")[3:131]
assert got[:16] == old[:16], "row 0 changed"
assert all(l.strip() == "120 128 248" for l in got[16:]), got[16:20]
PY
head -c 2000 "$T/hand.gpl" > "$T/short.gpl"
cp "$T/orig.smc" "$T/in.smc"
"$VARNEL" palette import "$T/in.smc" "$T/short.gpl" --room 3 > /dev/null 2> "$T/err" && fail "a short palette was taken"
grep -q "colours; a room palette has 128" "$T/err" || fail "short palette message: $(cat "$T/err")"
cmp -s "$T/in.smc" "$T/orig.smc" || fail "a refused palette changed the image"
"$VARNEL" palette export "$T/s.smc" --room 3 -o "$T/p.act" > /dev/null 2>&1
[ $? = 2 ] || fail "an unknown palette extension is not a usage error"
echo "graphics: ok"
