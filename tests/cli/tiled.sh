#!/usr/bin/env bash
# varnel export -o room.tmx|room.tmj and varnel import: the files beside a map, shared tilesets,
# an edit saved into a new image and read back, the dry run, and refusals that write nothing.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/s.smc" > /dev/null || fail "demo-rom"
cp "$T/s.smc" "$T/orig.smc"

# Six rooms at once: one map and two images each, one tileset per Map_16, GFX and palette.
mkdir "$T/all"
"$VARNEL" -v export "$T/s.smc" --room 0-5 -j 2 -o "$T/all/room-{room}.tmx" > "$T/out" || fail "export of six rooms"
[ "$(grep -c '^Tiled map saved to file ' "$T/out")" = 6 ] || fail "success lines: $(cat "$T/out")"
for r in 000 001 002 003 004 005; do
  for f in room-$r.tmx room-$r-background.png room-$r-priority.png; do [ -s "$T/all/$f" ] || fail "missing $f"; done
  ts=$(sed -n 's/.*<tileset firstgid="1" source="\([^"]*\)".*/\1/p' "$T/all/room-$r.tmx")
  [ -s "$T/all/$ts" ] && [ -s "$T/all/${ts%.tsx}.png" ] || fail "room $r: tileset $ts"
done
tilesets=$(ls "$T/all"/*.tsx | wc -l)
triples=$(for r in 0 1 2 3 4 5; do "$VARNEL" info "$T/s.smc" --room $r | awk '/map16Number|gfxNumber|paletteNumber/ {printf "%s ", $2}'; echo; done | sort -u | wc -l)
[ "$tilesets" = "$triples" ] || fail "$tilesets tilesets for $triples Map_16/GFX/palette combinations"

# The format from the name, or --format; a Tiled map is never written to standard output.
"$VARNEL" export "$T/s.smc" --room 2 -o "$T/two.json" --format tmj > /dev/null || fail "--format tmj"
python3 -c "import json,sys; m=json.load(open(sys.argv[1])); assert m['type']=='map' and m['width']==128" "$T/two.json" \
  || fail "tmj is not a Tiled JSON map"
"$VARNEL" export "$T/s.smc" --room 2 -o - --format tmx > /dev/null 2>&1; [ $? = 2 ] || fail "tmx to stdout is not a usage error"
"$VARNEL" export "$T/s.smc" --room 2 -o "$T/p.tmx" --priority > /dev/null 2>&1; [ $? = 2 ] || fail "a view flag with tmx is not a usage error"
[ ! -e "$T/p.tmx" ] || fail "a refused export wrote a map"

# Unchanged: nothing to write.
"$VARNEL" export "$T/s.smc" --room 3 -o "$T/r3.tmx" > /dev/null || fail "export room 3"
"$VARNEL" import "$T/s.smc" "$T/r3.tmx" --room 3 --output "$T/same.smc" > "$T/out" 2>&1 || fail "unchanged import: $(cat "$T/out")"
grep -q "no change to room 0x3: nothing written" "$T/out" || fail "unchanged import said: $(cat "$T/out")"
[ ! -e "$T/same.smc" ] || fail "an unchanged import wrote an image"

# An edit: a row of cells repainted with tile 5 and the first exit moved right by 16.
python3 - "$T/r3.tmx" "$T/r3e.tmx" <<'PY'
import re, sys
t = open(sys.argv[1]).read()
m = re.search(r'(<layer[^>]*name="Map"[\s\S]*?<data encoding="csv">)([\s\S]*?)(</data>)', t)
cells = [int(v) for v in m.group(2).replace("\n", "").split(",")]
for x in range(20, 60): cells[70 * 128 + x] = 6
t = t[:m.start(2)] + ",".join(map(str, cells)) + t[m.end(2):]
e = re.search(r'(<objectgroup[^>]*name="Exits"[\s\S]*?<object [^>]*x=")(\d+)', t)
t = t[:e.start(2)] + str(int(e.group(2)) + 16) + t[e.end(2):]
open(sys.argv[2], "w").write(t)
PY
"$VARNEL" import "$T/s.smc" "$T/r3e.tmx" --room 3 --dry-run > "$T/out" 2>&1 || fail "dry run: $(cat "$T/out")"
grep -q "dry run: nothing written" "$T/out" || fail "dry run said: $(cat "$T/out")"
grep -q "^room header, compressed Map_32, and compressed Map" "$T/out" || fail "dry run placement: $(cat "$T/out")"
grep -q "compressed Map_16" "$T/out" && fail "Map_16 placed though no tile attribute changed"
"$VARNEL" import "$T/s.smc" "$T/r3e.tmx" --room 3 --output "$T/new.smc" --json > "$T/out" 2> "$T/err" || fail "import --output: $(cat "$T/err")"
python3 -c "import json,sys; j=json.load(open(sys.argv[1])); assert j['result']==1 and j['structures']" "$T/out" \
  || fail "--json: $(cat "$T/out")"
cmp -s "$T/s.smc" "$T/orig.smc" || fail "import with --output or --dry-run changed the image"
"$VARNEL" export "$T/new.smc" --room 3 -o "$T/back.tmx" > /dev/null || fail "export of the new image"
python3 - "$T/r3e.tmx" "$T/back.tmx" <<'PY' || fail "the new image does not hold the edit"
import re, sys
def parts(p):
    t = open(p).read()
    cells = re.search(r'name="Map"[\s\S]*?<data encoding="csv">([\s\S]*?)</data>', t).group(1).split()
    objects = re.findall(r'<object [^>]*x="(\d+)" y="(\d+)"', t)
    return "".join(cells), objects
assert parts(sys.argv[1]) == parts(sys.argv[2])
PY
# Tiled's own reader and writer in between: its TMX and its JSON of the edited map give the same
# image bytes as the edited map itself.
for form in tmx json; do
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$T" tiled --export-map $form "$T/r3e.tmx" "$T/by-tiled.$form" > /dev/null 2>&1 \
    || fail "tiled --export-map $form"
  "$VARNEL" import "$T/s.smc" "$T/by-tiled.$form" --room 3 --output "$T/by-tiled-$form.smc" > /dev/null 2>&1 \
    || fail "import of Tiled's $form"
  cmp -s "$T/new.smc" "$T/by-tiled-$form.smc" || fail "Tiled's $form imports to other image bytes"
done
# In place: the image is written, and the edit is there.
"$VARNEL" import "$T/s.smc" "$T/r3e.tmx" --room 3 > /dev/null 2>&1 || fail "import in place"
"$VARNEL" export "$T/s.smc" --room 3 -o "$T/back2.tmx" > /dev/null || fail "export after import in place"
cmp -s <(grep -v 'priority\|background' "$T/back.tmx") <(grep -v 'priority\|background' "$T/back2.tmx") || fail "in place differs from --output"
cp "$T/orig.smc" "$T/s.smc"

# A tile attribute changed in the tileset: Map_16 and Map_Dir are saved, the room block is not.
ts=$(sed -n 's/.*<tileset firstgid="1" source="\([^"]*\)".*/\1/p' "$T/r3.tmx")
cp "$T/$ts" "$T/ts.orig"
python3 - "$T/$ts" <<'PY'
import sys
p = sys.argv[1]
t = open(p).read()
at = t.index('<tile id="9">')
i = t.index('name="Event" type="bool" value="', at) + len('name="Event" type="bool" value="')
j = t.index('"', i)
t = t[:i] + ("false" if t[i:j] == "true" else "true") + t[j:]
open(p, "w").write(t)
PY
"$VARNEL" import "$T/s.smc" "$T/r3.tmx" --room 3 --dry-run > "$T/out" 2>&1 || fail "attribute dry run: $(cat "$T/out")"
grep -q "^0 cells, 1 tile attribute records changed" "$T/out" || fail "attribute import said: $(cat "$T/out")"
grep -q "^compressed Map_Dir" "$T/out" && grep -q "^compressed Map_16" "$T/out" || fail "Map_16/Map_Dir not placed: $(cat "$T/out")"
grep -q "^room header" "$T/out" && fail "the room block placed though only an attribute changed"
cp "$T/ts.orig" "$T/$ts"

# Refusals: one line naming the place, exit 1, nothing written.
sed 's/name="entrance" type="int" value="[0-9]*"/name="entrance" type="int" value="300"/' "$T/r3.tmx" > "$T/bad.tmx"
"$VARNEL" import "$T/s.smc" "$T/bad.tmx" --room 3 > "$T/out" 2> "$T/err"; rc=$?
[ $rc = 1 ] || fail "out-of-range property exited $rc"
[ "$(wc -l < "$T/err")" = 1 ] && grep -q '^varnel: import: .*bad.tmx: layer "Exits" object [0-9]* ("Exit 0"): property "entrance" 300 is out of range (0 to 255)$' "$T/err" \
  || fail "refusal message: $(cat "$T/err")"
"$VARNEL" import "$T/s.smc" "$T/nothing.tmx" --room 3 2> "$T/err"; [ $? = 1 ] || fail "missing file"
grep -q "nothing.tmx: Couldn't open file (no such file)" "$T/err" || fail "missing file said: $(cat "$T/err")"
"$VARNEL" import "$T/s.smc" "$T/r3.tmx" --room 4 2> "$T/err"; [ $? = 1 ] || fail "another room's map"
grep -q 'map property "room": the map holds room 3, not room 0x4' "$T/err" || fail "room mismatch said: $(cat "$T/err")"
cmp -s "$T/s.smc" "$T/orig.smc" || fail "a refused import changed the image"
echo ok
