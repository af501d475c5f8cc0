#!/usr/bin/env bash
# Many rooms in one run: --room all, ranges and lists give what the single runs give, -o patterns
# with {room}, JSON Lines, -j, and the usage errors.
set -u
VARNEL="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$T"
"$VARNEL" -q demo-rom s.smc || fail "demo-rom"

# info --json --room all: one line per room, equal to the 448 single runs.
"$VARNEL" info s.smc --room all --json > all.jsonl 2> all.err || fail "info --room all"
[ "$(wc -l < all.jsonl)" -eq 448 ] || fail "info --room all printed $(wc -l < all.jsonl) lines"
for r in $(seq 0 447); do "$VARNEL" info s.smc --room "$(printf %X "$r")" --json; done > singles.json 2> singles.err \
  || fail "single info runs"
python3 - <<'PY' || fail "info --room all differs from the single runs"
import json
lines = [json.loads(l) for l in open("all.jsonl")]
dec, singles, text, i = json.JSONDecoder(), [], open("singles.json").read(), 0
while i < len(text):
    while i < len(text) and text[i].isspace(): i += 1
    if i < len(text):
        obj, i = dec.raw_decode(text, i); singles.append(obj)
assert len(singles) == 448 and lines == singles
assert [l["roomNumber"] for l in lines] == list(range(448))
PY
cmp -s all.err singles.err || fail "stderr differs"
"$VARNEL" info s.smc --room 0,2,2,1-3 | grep '^Room' | tr '\n' ' ' | grep -qx "Room 0x0 Room 0x2 Room 0x1 Room 0x3 " \
  || fail "list order: each room once, in the order given"
"$VARNEL" info s.smc --room 0-3 -j 1 > one.txt && "$VARNEL" info s.smc --room 0-3 -j 4 > four.txt || fail "-j"
cmp -s one.txt four.txt || fail "-j 1 and -j 4 differ"
for r in 0 1 2 3; do "$VARNEL" info s.smc --room $r; done | cmp -s - one.txt || fail "text of 0-3 differs from single runs"

# objects export --room all: a file per room, each equal to the single run; JSON Lines on stdout.
mkdir obj
"$VARNEL" objects export s.smc --room all -o 'obj/{room}.json' || fail "objects export --room all"
[ "$(ls obj | wc -l)" -eq 448 ] || fail "objects export wrote $(ls obj | wc -l) files"
for r in 0 5 1A 100 1BF; do
  n=$(printf %03X "0x$r")
  "$VARNEL" objects export s.smc --room "$r" | cmp -s - "obj/$n.json" || fail "objects of room $r differ"
done
"$VARNEL" objects export s.smc --room 0-4 | python3 -c '
import json, sys
docs = [json.loads(l) for l in sys.stdin]
assert [d["roomNumber"] for d in docs] == [0, 1, 2, 3, 4]
for d in docs: assert d == json.load(open("obj/%03X.json" % d["roomNumber"]))' || fail "objects JSON Lines"

# export and save-map: each room's files equal the single run's.
mkdir png
"$VARNEL" -q export s.smc --room 0-7,1BF -j 2 -o 'png/room-{room}.png' || fail "export of several rooms"
[ "$(ls png | wc -l)" -eq 9 ] || fail "export wrote $(ls png | wc -l) files"
for r in 0 3 1BF; do
  "$VARNEL" export s.smc --room "$r" -o single.png 2> /dev/null || fail "single export $r"
  cmp -s single.png "png/room-$(printf %03X "0x$r").png" || fail "export of room $r differs"
done
mkdir maps one
"$VARNEL" save-map s.smc --room 4-6 -o 'maps/r{room}.vnm' --json > sm.jsonl 2> /dev/null || fail "save-map 4-6"
[ "$(wc -l < sm.jsonl)" -eq 3 ] || fail "save-map --json lines"
"$VARNEL" -q save-map s.smc --room 5 -o one/r005.vnm || fail "single save-map"
for f in one/*; do cmp -s "$f" "maps/$(basename "$f")" || fail "save-map file $f differs"; done

# A room that fails: its messages name it, its JSON line says "ok": false with its reports, and
# the others are as before. Room 5's Map_32 stream (shared with other rooms) copies from before
# its first byte.
cp s.smc bad.smc
map32=$("$VARNEL" info s.smc --room 5 --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["map32Address"])')
printf '\x15\x00\x01\xF7\xF8\x02\x00\xF0\x00' | dd of=bad.smc bs=1 seek="$map32" conv=notrunc status=none
"$VARNEL" info bad.smc --room 3-6 --json > bad.jsonl 2> bad.err
[ $? -eq 1 ] || fail "a batch with a failing room must exit 1"
[ "$(cat bad.err)" = "varnel: room 0x05: Decompression of structure failed: Map_32 Data" ] || fail "room-tagged message: $(cat bad.err)"
python3 - <<'PY' || fail "the failing room's JSON line"
import json
lines = [json.loads(l) for l in open("bad.jsonl")]
assert [(l["roomNumber"], l["ok"]) for l in lines] == [(3, True), (4, True), (5, False), (6, True)], lines
assert lines[2]["reports"] == [{"caption": "Decompression of structure failed: ", "text": "Map_32 Data"}], lines[2]
assert lines[3] == json.loads(open("all.jsonl").readlines()[6])
PY
"$VARNEL" info bad.smc --room 5 > /dev/null 2> one.err
[ "$(cat one.err)" = "varnel: Decompression of structure failed: Map_32 Data" ] || fail "a single room is not tagged: $(cat one.err)"
mkdir badpng
"$VARNEL" export bad.smc --room 4-6 -o 'badpng/{room}.png' > out 2> err
[ $? -eq 1 ] && [ "$(ls badpng)" = "$(printf '004.png\n006.png')" ] || fail "export of a batch with a failing room"
[ "$(cat err)" = "varnel: room 0x05: Decompression of structure failed: Map_32 Data" ] || fail "export batch messages: $(cat err)"
# The success lines of a batch only with -v, tagged; a single room says it anyway.
"$VARNEL" -v export s.smc --room 0-1 -o 'badpng/v{room}.png' 2> err || fail "-v export"
[ "$(cat err)" = "$(printf 'room 0x00: Bitmap saved to file badpng/v000.png\nroom 0x01: Bitmap saved to file badpng/v001.png')" ] \
  || fail "-v lines: $(cat err)"
"$VARNEL" export s.smc --room 0 -o badpng/one.png 2> err && grep -qx "Bitmap saved to file badpng/one.png" err \
  || fail "single export success line: $(cat err)"
# The counter: on a terminal, "[n/total] room 0xNN" lines redrawn and cleared at the end; piped, nothing.
if command -v script > /dev/null; then
  script -qec "'$VARNEL' info bad.smc --room 3-6 -j 1 --json > /dev/null" /dev/null > tty.txt
  python3 - <<'PY' || fail "terminal counter: $(od -c tty.txt | head)"
text = open("tty.txt", encoding="utf-8", newline="").read()
for n, room in ((1, "03"), (2, "04"), (3, "05"), (4, "06")):
    assert f"\r[{n}/4] room 0x{room}\x1b[K" in text, n
assert "\x1b[Kvarnel: room 0x05: Decompression of structure failed: Map_32 Data" in text  # the counter made way
assert text.endswith("\r\x1b[K"), repr(text[-20:])
PY
fi

# Usage errors: several rooms into one file, bad lists.
"$VARNEL" export s.smc --room 0-1 -o one.png > /dev/null 2> err
[ $? -eq 2 ] && grep -q "must hold {room}" err || fail "several rooms into one file must be refused"
"$VARNEL" export s.smc --room 0-1 -o - --format png > /dev/null 2>&1
[ $? -eq 2 ] || fail "several pictures on stdout must be refused"
for bad in 1C0 0-1C0 3-1 1,,2 1, a-b- allx ""; do
  "$VARNEL" info s.smc --room "$bad" > /dev/null 2>&1
  [ $? -eq 2 ] || fail "--room '$bad' must be a usage error"
done

echo "batch: all checks passed"
