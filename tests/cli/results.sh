#!/usr/bin/env bash
# Dry runs, --json results, and SNES address forms for --at, --continue and --offset.
set -u
VARNEL="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$T"

"$VARNEL" -q demo-rom s.smc || fail "demo-rom"
mkdir m
"$VARNEL" save-map s.smc --room 2 -o m/r2.vnm --json > sm.json 2> /dev/null || fail "save-map --json"
python3 - <<'PY' || fail "save-map JSON: $(cat sm.json)"
import json, os
j = json.load(open("sm.json"))
assert j["result"] == 1 and j["definition"] == "m/r2.vnm", j
assert len(j["files"]) == 8 and all(os.path.exists(f) for f in j["files"]), j["files"]
assert j["reports"] == [{"caption": "Map saved to file", "text": "m/r2.vnm"}], j["reports"]
PY

# The dry run says what the real insert then does, skip warning included, and writes nothing.
cp s.smc dry.smc
touch -d "2001-02-03 04:05:06" dry.smc
stamp=$(stat -c %Y dry.smc)
"$VARNEL" insert dry.smc --map m/r2.vnm --at 8FF00 --dry-run --json > dry.json 2> dry.err || fail "insert --dry-run"
cmp -s dry.smc s.smc || fail "the dry run changed the image"
[ "$(stat -c %Y dry.smc)" = "$stamp" ] || fail "the dry run changed the time stamp"
grep -q "Skipping to address 90200" dry.err || fail "dry run warnings: $(cat dry.err)"
grep -q "Map saved to ROM" dry.err && fail "a dry run reported a save"
cp s.smc real.smc
"$VARNEL" insert real.smc --map m/r2.vnm --at 8FF00 --json > real.json 2> /dev/null || fail "insert --json"
python3 - <<'PY' || fail "insert JSON"
import json
dry, real = json.load(open("dry.json")), json.load(open("real.json"))
assert dry["dryRun"] is True and real["dryRun"] is False
for k in ("result", "structures", "nextInsertAddress", "continueAddress"):
    assert dry[k] == real[k], (k, dry[k], real[k])
names = [s["name"] for s in real["structures"]]
assert names[0] == "palette" and names[-1] == "compressed GFX", names
assert real["structures"][0]["address"] == 0x8FF00 and real["structures"][0]["snesAddress"] == "C8:FD00"
assert any(r["caption"] == "Warning....!" for r in real["reports"]), real["reports"]
assert real["reports"][-1]["caption"] == "Map saved to ROM"
PY
"$VARNEL" insert dry.smc --map m/r2.vnm --dry-run > dry.txt 2> /dev/null || fail "insert --dry-run (text)"
grep -q "^dry run: nothing written$" dry.txt || fail "dry run text: $(cat dry.txt)"

# objects import --json.
"$VARNEL" objects export s.smc --room 2 | "$VARNEL" objects import s.smc - --room 2 --dry-run --json > oi.json 2> /dev/null \
  || fail "objects import --json"
python3 -c 'import json; j = json.load(open("oi.json")); assert j["dryRun"] and [s["name"] for s in j["structures"]] == ["room header, compressed Map_32, and compressed Map"], j' \
  || fail "objects import JSON: $(cat oi.json)"

# SNES addresses: the three forms name the same place; other forms are usage errors.
for at in 88000 0x88000 C8:7E00 '$C87E00' '$C8:7E00' c8:7e00; do
  "$VARNEL" insert s.smc --map m/r2.vnm --at "$at" --dry-run --json 2> /dev/null \
    | python3 -c 'import json,sys; assert json.load(sys.stdin)["structures"][0]["address"] == 0x88000' || fail "--at $at"
done
for at in B2:0000 C8:7E0 '$C87E0' C87E:00 '$0x C87E00' 400200 1FF; do
  "$VARNEL" insert s.smc --map m/r2.vnm --at "$at" --dry-run > /dev/null 2>&1
  [ $? -eq 2 ] || fail "--at $at must be a usage error"
done
"$VARNEL" insert s.smc --map m/r2.vnm --continue 'C9:0000' --dry-run --json 2> /dev/null \
  | python3 -c 'import json,sys; assert json.load(sys.stdin)["continueAddress"] == 0x90200' || fail "--continue C9:0000"
gfx=$("$VARNEL" info s.smc --room 1 --json | python3 -c 'import json,sys; a = json.load(sys.stdin)["gfxAddress"] - 0x200 + 0xC00000; print("%02X:%04X" % (a >> 16, a & 0xFFFF))')
"$VARNEL" decompress s.smc --offset "$gfx" -o a.bin > /dev/null || fail "--offset $gfx"
"$VARNEL" decompress s.smc --offset "\$${gfx/:/}" -o b.bin > /dev/null || fail "--offset \$${gfx/:/}"
cmp -s a.bin b.bin || fail "SNES forms of --offset differ"
"$VARNEL" info s.smc --room 0 | grep -q "headerAddress *0x30200 (C3:0000)" || fail "info shows both address forms"

echo "results: all checks passed"
