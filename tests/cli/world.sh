#!/usr/bin/env bash
# varnel world: the JSON document against its schema and the sample's records, DOT through
# Graphviz, standard output, a damaged copy with each kind of broken exit, and the errors.
set -u
VARNEL="$1"
SCHEMA="$(cd "$(dirname "$0")/../.." && pwd)/docs/varnel-world.schema.json"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/s.smc" > /dev/null || fail "demo-rom"
"$VARNEL" world "$T/s.smc" -o "$T/w.json" > "$T/out" 2> "$T/err" || fail "world exited $?: $(cat "$T/err")"
grep -q "448 rooms load, [0-9]* exits, 0 broken" "$T/out" || fail "summary: $(cat "$T/out")"
"$VARNEL" world "$T/s.smc" -o - > "$T/stdout.json" 2> "$T/err" || fail "world -o - exited $?"
cmp -s "$T/w.json" "$T/stdout.json" || fail "-o - differs from the file"
grep -q "0 broken" "$T/err" || fail "-o -: the summary belongs on stderr"

# A damaged copy: room 0's first three exits lead past the last room, to an entrance that does
# not exist, and to a room whose Background no longer decodes (its pointer aims at an empty stream).
python3 - "$T/s.smc" "$T/bad.smc" <<'PY'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
def ptr(e): return (d[e] | d[e + 1] << 8 | d[e + 2] << 16) - 0xC00000 + 0x200
h = ptr(0x1AE86)
x = h + 9 + (d[h + 9] | d[h + 10] << 8)
d[x + 6:x + 8] = (0x1C5).to_bytes(2, "little")
d[x + 18] = 200
to = d[x + 26] | d[x + 27] << 8
assert to != 0
empty = 0x3F0000
d[empty:empty + 5] = bytes([0x02, 0x00, 0x00, 0xF0, 0x00])   # the end marker alone
snes = empty - 0x200 + 0xC00000
d[0x1B5DA + 4 * to:0x1B5DA + 4 * to + 3] = snes.to_bytes(3, "little")
open(sys.argv[2], "wb").write(d)

PY
[ $? -eq 0 ] || fail "damaging the copy"
"$VARNEL" world "$T/bad.smc" -o "$T/bad.json" > /dev/null || fail "world of the damaged copy exited $?"

python3 - "$SCHEMA" "$T/w.json" "$T/bad.json" "$T/s.smc" <<'PY' || fail "schema or contents"
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
good, bad = json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
for doc in (good, bad):
    jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
    assert [r["room"] for r in doc["rooms"]] == list(range(448))
assert all(r["loads"] for r in good["rooms"])
assert not any(e["broken"] for r in good["rooms"] for e in r["exits"])
# The exits of room 0 as the bytes say.
d = open(sys.argv[4], "rb").read()
def ptr(e): return (d[e] | d[e + 1] << 8 | d[e + 2] << 16) - 0xC00000 + 0x200
h = ptr(0x1AE86)
x = h + 9 + (d[h + 9] | d[h + 10] << 8)
exits = []
while d[x:x + 2] != b"\xff\xff":
    exits.append({"room": d[x + 6] | d[x + 7] << 8, "entrance": d[x + 8], "broken": False}); x += 10
assert good["rooms"][0]["exits"] == exits, good["rooms"][0]["exits"]
e = bad["rooms"][0]["exits"]
to = e[2]["room"]
assert e[0] == {"room": 0x1C5, "entrance": exits[0]["entrance"], "broken": True, "why": "room 0x1C5 is past 0x1BF"}, e[0]
n = bad["rooms"][e[1]["room"]]["entrances"]
assert e[1]["broken"] and e[1]["why"] == "room 0x%X has no entrance 200 (it has %d)" % (e[1]["room"], n), e[1]
assert e[2]["broken"] and e[2]["why"] == "room 0x%X does not load (Background Data)" % to, e[2]
dead = bad["rooms"][to]
assert dead["loads"] is False and dead["entrances"] == 0 and dead["exits"] == []
PY

# DOT: by name, by --format on standard output; Graphviz reads it without a word.
"$VARNEL" world "$T/bad.smc" -o "$T/bad.dot" > /dev/null || fail "world -o x.dot exited $?"
"$VARNEL" world "$T/bad.smc" -o - --format dot > "$T/bad2.dot" 2> /dev/null || fail "world --format dot exited $?"
cmp -s "$T/bad.dot" "$T/bad2.dot" || fail "--format dot on stdout differs from the .dot file"
head -1 "$T/bad.dot" | grep -q "^digraph world {" || fail "not a digraph: $(head -1 "$T/bad.dot")"
grep -q 'r0 -> r1C5 \[label="0", color="red", fontcolor="red", style=dashed, tooltip="room 0x1C5 is past 0x1BF"\]' "$T/bad.dot" \
  || fail "the broken exit's edge"
grep -q 'r1C5 \[label="0x1C5", style=filled, fillcolor="grey80"' "$T/bad.dot" || fail "the grey node past the last room"
if command -v dot > /dev/null; then
  dot -Tsvg "$T/bad.dot" -o "$T/bad.svg" 2> "$T/doterr" || fail "dot exited $?: $(cat "$T/doterr")"
  [ ! -s "$T/doterr" ] || fail "dot warned: $(cat "$T/doterr")"
  grep -q "<svg" "$T/bad.svg" || fail "dot wrote no SVG"
  grep -q 'stroke="red"' "$T/bad.svg" || fail "no red edge in the SVG"
else
  echo "dot not installed: the DOT document is not drawn" >&2
fi

# Errors: a name of no known kind is a usage error; a missing image fails with one line.
"$VARNEL" world "$T/s.smc" -o "$T/w.txt" > /dev/null 2> "$T/err"; [ $? -eq 2 ] || fail "unknown extension: not 2"
grep -q "name it \*.json or \*.dot" "$T/err" || fail "unknown extension message: $(cat "$T/err")"
[ ! -e "$T/w.txt" ] || fail "a file was written for a usage error"
"$VARNEL" world "$T/none.smc" -o "$T/n.json" > /dev/null 2> "$T/err"; [ $? -eq 1 ] || fail "missing image: not 1"
grep -q "^varnel: Couldn't open file: .*none.smc" "$T/err" || fail "missing image message: $(cat "$T/err")"
[ ! -e "$T/n.json" ] || fail "an output was written for a missing image"
"$VARNEL" world "$T/s.smc" -o "$T/no/such/w.json" > /dev/null 2> "$T/err"; [ $? -eq 1 ] || fail "missing folder: not 1"
grep -q "^varnel: Couldn't open file: .*w.json (the folder .*no/such does not exist)" "$T/err" \
  || fail "missing folder message: $(cat "$T/err")"
# One line, or indented with --pretty: the same document.
"$VARNEL" world "$T/s.smc" -o - --pretty > "$T/pretty.json" 2> /dev/null || fail "--pretty exited $?"
[ "$(wc -l < "$T/w.json")" -eq 1 ] || fail "the JSON is not one line"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1])) == json.load(open(sys.argv[2]))' "$T/w.json" "$T/pretty.json" \
  || fail "--pretty gives another document"
echo "world: ok"
