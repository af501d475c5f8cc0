#!/usr/bin/env bash
# varnel objects export/import: the JSON round trip on the sample rooms, the schema, a changed
# document, streams, the dry run, and a table of bad documents that must leave the ROM alone.
set -u
VARNEL="$1"
SCHEMA="$(cd "$(dirname "$0")/../.." && pwd)/docs/varnel-objects.schema.json"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/s.smc" > /dev/null || fail "demo-rom"
cp "$T/s.smc" "$T/orig.smc"

# Round trip on one room of each header of the sample ROM (and the last room): export, import the
# unchanged document into a new image, export again; the schema holds for every export, and the
# records are those of info --json.
rooms=$(python3 - "$T/s.smc" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
seen, rooms = set(), []
for r in range(448):
    p = d[0x1AE86 + 3 * r: 0x1AE89 + 3 * r]
    if p not in seen: seen.add(p); rooms.append("%X" % r)
print(" ".join(rooms + ["1BF"]))
PY
)
for r in $rooms; do
  "$VARNEL" objects export "$T/s.smc" --room "$r" -o "$T/a$r.json" || fail "export room $r exited $?"
  "$VARNEL" info "$T/s.smc" --room "$r" --json > "$T/info$r.json" || fail "info room $r"
  "$VARNEL" objects import "$T/s.smc" "$T/a$r.json" --room "$r" --output "$T/new$r.smc" > "$T/out" 2> "$T/err" \
    || fail "import room $r exited $?: $(cat "$T/err")"
  grep -q "^room header, compressed Map_32, and compressed Map *at 0x088000" "$T/out" || fail "placement line: $(cat "$T/out")"
  "$VARNEL" objects export "$T/new$r.smc" --room "$r" -o "$T/b$r.json" || fail "export of the new image"
  cmp -s "$T/a$r.json" "$T/b$r.json" || fail "room $r: the round trip changed the objects: $(diff "$T/a$r.json" "$T/b$r.json")"
  rm -f "$T/new$r.smc"
done
cmp -s "$T/s.smc" "$T/orig.smc" || fail "import with --output changed the source image"
python3 - "$SCHEMA" "$T" $rooms <<'PY' || fail "schema or info keys"
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
for r in sys.argv[3:]:
    doc = json.load(open("%s/a%s.json" % (sys.argv[2], r)))
    jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
    info = json.load(open("%s/info%s.json" % (sys.argv[2], r)))
    for k in ("entrances", "exits", "events", "chests"):
        assert doc[k] == info[k], (r, k)
    assert doc["roomNumber"] == int(r, 16)
PY

# A changed document: a moved exit, an added chest, a removed event. The new image exports as the
# document says; in place, the image changes and the pointer leads to the new room block.
python3 - "$T/a0.json" "$T/changed.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["exits"][1]["x"] += 64; d["exits"][1]["y"] += 32
d["chests"].append({"visibility": 4, "uniqueId": 0x1F0, "x": 320, "y": 384, "textIndex": 0xCA9, "textIndex2": 0xD0D})
del d["events"][1]
json.dump(d, open(sys.argv[2], "w"))
PY
cp "$T/s.smc" "$T/inplace.smc"
"$VARNEL" objects import "$T/inplace.smc" "$T/changed.json" --room 0 --at 0x300200 --continue 0x310200 > "$T/out" 2> "$T/err" \
  || fail "changed import exited $?: $(cat "$T/err")"
grep -q "at 0x300200" "$T/out" || fail "--at not used: $(cat "$T/out")"
"$VARNEL" objects export "$T/inplace.smc" --room 0 | python3 -c '
import json, sys
got, want = json.load(sys.stdin), json.load(open(sys.argv[1]))
assert got == want, (got, want)' "$T/changed.json" || fail "the changed lists did not come back"
"$VARNEL" info "$T/inplace.smc" --room 0 --json | python3 -c 'import json,sys; assert json.load(sys.stdin)["headerAddress"] == 0x300200' \
  || fail "room 0 does not point at the new block"

# Streams: the export on standard output (the default and -o -), the import from standard input.
"$VARNEL" objects export "$T/s.smc" --room 3 > "$T/std.json" || fail "export to stdout"
"$VARNEL" objects export "$T/s.smc" --room 3 -o - | cmp -s - "$T/std.json" || fail "-o - differs from the default"
cmp -s "$T/std.json" "$T/a3.json" || fail "stdout export differs from the file export"
"$VARNEL" objects export "$T/s.smc" --room 3 | "$VARNEL" objects import "$T/s.smc" - --room 3 --output "$T/piped.smc" > /dev/null \
  || fail "import from standard input"
"$VARNEL" objects export "$T/piped.smc" --room 3 | cmp -s - "$T/a3.json" || fail "the piped round trip changed room 3"
[ -e "$T/-" ] && fail "a file named - was written"

# Dry run: says where the block would go, writes nothing, leaves the time stamp.
cp "$T/s.smc" "$T/dry.smc"
touch -d "2001-02-03 04:05:06" "$T/dry.smc"
before=$(stat -c %Y "$T/dry.smc")
"$VARNEL" objects import "$T/dry.smc" "$T/changed.json" --room 0 --dry-run > "$T/out" 2> "$T/err" || fail "dry run exited $?"
grep -q "at 0x088000" "$T/out" || fail "dry run placement: $(cat "$T/out")"
grep -q "Map saved to ROM" "$T/err" && fail "a dry run reported a save"
cmp -s "$T/dry.smc" "$T/s.smc" || fail "the dry run wrote into the image"
[ "$(stat -c %Y "$T/dry.smc")" = "$before" ] || fail "the dry run changed the time stamp"
ls "$T" | grep -q varnel- && fail "a temporary copy was left behind"

# Bad documents: each gets one line naming the place, exit 1, nothing written.
python3 - "$T/a0.json" "$T/bad" <<'PY'
import json, sys, os, copy
base = json.load(open(sys.argv[1]))
os.makedirs(sys.argv[2], exist_ok=True)
def case(name, change=None, text=None):
    if text is None:
        d = copy.deepcopy(base); change(d); text = json.dumps(d)
    open(os.path.join(sys.argv[2], name + ".json"), "w").write(text)
case("not-json", text='{"format": "varnel-objects",')
case("array", text='[1, 2]')
case("format", lambda d: d.update(format="varnel-map"))
case("version", lambda d: d.update(version=2))
case("unknown-key", lambda d: d.update(colour=1))
case("missing-key", lambda d: d.pop("chests"))
case("record-key", lambda d: d["exits"][1].update(speed=3))
case("record-missing", lambda d: d["events"][0].pop("id"))
case("width", lambda d: d["exits"][1].update(width=40))
case("byte", lambda d: d["exits"][0].update(direction=256))
case("word", lambda d: d["chests"][2].update(uniqueId=65536))
case("negative", lambda d: d["entrances"][1]["scrollMin"].__setitem__(0, -16))
case("float", lambda d: d["events"][2].update(okToRun=1.5))
case("pair", lambda d: d["entrances"][0].update(screenStart=[1, 2, 3]))
case("terminator", lambda d: d["chests"][0].update(visibility=65535))
case("hex", lambda d: d.update(unknown1="01G0"))
case("shape", lambda d: d["sprites"].pop())
case("room", lambda d: d.update(roomNumber=3))
case("too-many", lambda d: d["chests"].extend([d["chests"][0]] * 5500))
case("deep", text='{"exits": ' + '[' * 100000 + ']' * 100000 + '}')
case("deep-65", text='[' * 65 + ']' * 65)
case("twice", text=json.dumps(base)[:-1] + ', "exits": []}')
case("huge-number", text='{"roomNumber": 1E400}')
PY
while IFS='|' read -r name expect; do
  [ -z "$name" ] && continue
  cp "$T/s.smc" "$T/victim.smc"
  "$VARNEL" objects import "$T/victim.smc" "$T/bad/$name.json" --room 0 --output "$T/never.smc" > "$T/out" 2> "$T/err"
  rc=$?
  [ $rc -eq 1 ] || fail "bad document $name: exit $rc, want 1"
  [ "$(wc -l < "$T/err")" -eq 1 ] || fail "bad document $name: not one line: $(cat "$T/err")"
  grep -qF -- "$expect" "$T/err" || fail "bad document $name: want '$expect', got: $(cat "$T/err")"
  [ -e "$T/never.smc" ] && fail "bad document $name: an image was written"
  "$VARNEL" objects import "$T/victim.smc" "$T/bad/$name.json" --room 0 > /dev/null 2>&1
  cmp -s "$T/victim.smc" "$T/s.smc" || fail "bad document $name changed the image in place"
done <<'EOF'
not-json|not JSON
array|not a varnel-objects document
format|format: must be "varnel-objects", not "varnel-map"
version|version: 2 is not supported; this varnel reads version 1
unknown-key|colour: unknown key
missing-key|chests: missing
record-key|exits[1].speed: unknown key
record-missing|events[0].id: missing
width|exits[1].width: 40 is not a multiple of 16 from 16 to 4096
byte|exits[0].direction: 256 does not fit 8 bits
word|chests[2].uniqueId: 65536 does not fit 16 bits
negative|entrances[1].scrollMin[0]: -16 does not fit 16 bits
float|events[2].okToRun: 1.5 is not an integer
pair|entrances[0].screenStart: [1,2,3] is not a pair
terminator|chests[0].visibility: 65535 would end the list
hex|unknown1: 'G' is not a hexadecimal digit
shape|sprites: has 1 entries where the room's has 2
room|roomNumber: the file holds room 0x3, not room 0x0
too-many|chests[
deep|: nesting deeper than 64 levels
deep-65|: nesting deeper than 64 levels
twice|: key "exits" appears twice in one object
huge-number|: not JSON: a number is too large
EOF
# 64 levels are still JSON (then not a document).
python3 -c 'print("[" * 64 + "]" * 64)' | "$VARNEL" objects import "$T/victim.smc" - --room 0 --output "$T/never.smc" \
  > /dev/null 2> "$T/err"
grep -qF "not a varnel-objects document" "$T/err" || fail "64 levels: $(cat "$T/err")"


# Usage errors and a missing document.
"$VARNEL" objects import "$T/s.smc" --room 0 > /dev/null 2>&1
[ $? -eq 2 ] || fail "import without a document must exit 2"
"$VARNEL" objects export "$T/s.smc" --room 1C0 > /dev/null 2>&1
[ $? -eq 2 ] || fail "room 1C0 must exit 2"
"$VARNEL" objects import "$T/s.smc" "$T/missing.json" --room 0 > /dev/null 2> "$T/err"
[ $? -eq 1 ] || fail "a missing document must exit 1"
grep -qF "Couldn't open file: $T/missing.json" "$T/err" || fail "missing document message: $(cat "$T/err")"

echo "objects: all checks passed"
