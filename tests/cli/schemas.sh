#!/usr/bin/env bash
# Every JSON document the tool prints is checked against the schema its "format" names,
# docs/<format>.schema.json, by python3-jsonschema; every schema in docs/ is itself a valid
# schema. A command's output is one document per line (JSON Lines), or one indented document
# with --pretty. To cover a new command, add a `check` line: check FORMAT COMMAND...
set -u
VARNEL="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
DOCS="$(cd "$(dirname "$0")/../../docs" && pwd)"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$T"

# validate FORMAT FILE [pretty]: every line of FILE (or FILE whole) a document of FORMAT that
# its schema accepts.
validate() {
  python3 - "$DOCS" "$@" <<'PY'
import json, sys, jsonschema
docs, fmt, path = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(path, encoding="utf-8").read()
if len(sys.argv) > 4:
    assert text.count("\n") > 1, "--pretty printed one line"
    items = [json.loads(text)]
else:
    assert text.endswith("\n"), "output does not end in a newline"
    items = [json.loads(line) for line in text.splitlines()]
assert items, "no document"
for doc in items:
    assert doc.get("format") == fmt and doc.get("version") == 1, (doc.get("format"), doc.get("version"))
    schema = json.load(open(f"{docs}/{fmt}.schema.json"))
    jsonschema.Draft202012Validator(schema).validate(doc)
PY
}
# check FORMAT COMMAND...: runs the command (any exit code) and validates what it printed.
check() {
  local fmt="$1"; shift
  "$VARNEL" "$@" > out.json 2> err.txt
  validate "$fmt" out.json || fail "varnel $* does not match $fmt: $(head -c 300 out.json)"
}

python3 - "$DOCS" <<'PY' || fail "a schema in docs/ is not a valid schema"
import glob, json, sys, jsonschema
files = glob.glob(sys.argv[1] + "/*.schema.json")
assert files
for f in files:
    s = json.load(open(f))
    jsonschema.Draft202012Validator.check_schema(s)
    name = f.rsplit("/", 1)[1][: -len(".schema.json")]
    assert s["$id"].endswith("/" + name + ".schema.json"), f
PY

"$VARNEL" -q demo-rom s.smc || fail "demo-rom"
# Room 5's Map_32 stream (shared by other rooms) copies from before its first byte.
cp s.smc bad.smc
map32=$("$VARNEL" info s.smc --room 5 --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["map32Address"])')
printf '\x15\x00\x01\xF7\xF8\x02\x00\xF0\x00' | dd of=bad.smc bs=1 seek="$map32" conv=notrunc status=none

check varnel-info info s.smc --room 3 --json
check varnel-world world bad.smc -o -
check varnel-info info bad.smc --room 5 --json
check varnel-info info bad.smc --room all --json
check varnel-used info s.smc --used --json
check varnel-checksum info s.smc --checksum --json
"$VARNEL" info s.smc --used --checksum --json > both.json || fail "--used --checksum"
[ "$(python3 -c 'import json, sys; print(" ".join(json.loads(l)["format"] for l in open(sys.argv[1])))' both.json)" \
  = "varnel-used varnel-checksum" ] || fail "--used --checksum: $(cut -c1-80 both.json)"
mkdir maps
check varnel-save-map save-map s.smc --room 2 -o maps/r.vnm --json
check varnel-save-map save-map bad.smc --room 4-6 -o 'maps/b{room}.vnm' --json
check varnel-save-map save-map s.smc --room 2 -o nowhere/r.vnm --json
check varnel-insert insert s.smc --map maps/r.vnm --dry-run --json
check varnel-insert insert s.smc --map maps/r.vnm -o new.smc --json
check varnel-insert insert s.smc --map maps/r.vnm --at 3FFFF0 --continue 3FFFF0 --dry-run --json
check varnel-insert insert s.smc --map maps/missing.vnm --json
"$VARNEL" objects export s.smc --room 3 -o room3.json || fail "objects export"
validate varnel-objects room3.json pretty || fail "objects export file"
check varnel-objects objects export bad.smc --room 3-6
check varnel-objects-import objects import s.smc room3.json --room 3 --output new3.smc --json
check varnel-objects-import objects import s.smc room3.json --room 3 --dry-run --json
check varnel-objects-import objects import missing.smc room3.json --room 3 --json
"$VARNEL" -q export s.smc --room 3 -o room3.tmx || fail "export room3.tmx"
sed 's/name="direction" type="int" value="[0-9]*"/name="direction" type="int" value="7"/' room3.tmx > room3e.tmx
check varnel-import import s.smc room3.tmx --room 3 --json
check varnel-import import s.smc room3e.tmx --room 3 --dry-run --json
check varnel-import import missing.smc room3.tmx --room 3 --json
"$VARNEL" graphics export s.smc --room 3 -o sheet.png || fail "graphics export"
check varnel-graphics-import graphics import s.smc sheet.png --room 3 --output new4.smc --json
check varnel-graphics-import graphics import s.smc sheet.png --room 3 --dry-run --json
check varnel-graphics-import graphics import s.smc missing.png --room 3 --json
"$VARNEL" palette export s.smc --room 3 -o room3.gpl || fail "palette export"
check varnel-palette-import palette import s.smc room3.gpl --room 3 --dry-run --json
check varnel-palette-import palette import missing.smc room3.gpl --room 3 --json
"$VARNEL" patch create s.smc new4.smc -o p.bps || fail "patch create"
"$VARNEL" patch create s.smc new4.smc -o p.ips || fail "patch create ips"
head -c 40 p.bps > cut.bps
check varnel-patch-info patch info p.bps --json
check varnel-patch-info patch info p.ips --json
check varnel-patch-info patch info cut.bps --json

# --pretty: the same document, indented.
"$VARNEL" info s.smc --room 3 --json --pretty > pretty.json || fail "--pretty"
validate varnel-info pretty.json pretty || fail "--pretty output"
"$VARNEL" info s.smc --room 3 --json | python3 -c '
import json, sys; assert json.load(sys.stdin) == json.load(open("pretty.json"))' || fail "--pretty differs"

echo "schemas: all checks passed"
