#!/usr/bin/env bash
# varnel patch create/apply/info: a room inserted into the sample ROM published as BPS and IPS
# and applied to both forms of the original, info against its schema, and the refusals that
# must write nothing.
set -u
VARNEL="$1"
SCHEMA="$(cd "$(dirname "$0")/../.." && pwd)/docs/varnel-patch-info.schema.json"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/s.smc" > /dev/null || fail "demo-rom"
mkdir -p "$T/m"
"$VARNEL" save-map "$T/s.smc" --room 2 -o "$T/m/room2.vnm" > /dev/null 2>&1 || fail "save-map"
"$VARNEL" insert "$T/s.smc" --map "$T/m/room2.vnm" --at 0x300200 --continue 0x310200 --output "$T/hack.smc" \
  > /dev/null 2>&1 || fail "insert"
tail -c +513 "$T/s.smc" > "$T/s.sfc"     # the same images without the copier header
tail -c +513 "$T/hack.smc" > "$T/hack.sfc"
cp "$T/s.smc" "$T/orig.smc"

for fmt in bps ips; do
  # Made from either form, the patch is the same: it describes the ROM without the header.
  "$VARNEL" patch create "$T/s.smc" "$T/hack.smc" -o "$T/h.$fmt" > "$T/out" 2>&1 || fail "create $fmt: $(cat "$T/out")"
  "$VARNEL" patch create "$T/s.sfc" "$T/hack.smc" --format "$fmt" -o "$T/h2.x" > /dev/null 2>&1 || fail "create $fmt from .sfc"
  cmp -s "$T/h.$fmt" "$T/h2.x" || fail "$fmt: the header changed the patch"
  # Applied to either form, the result keeps the original's form.
  "$VARNEL" patch apply "$T/s.smc" "$T/h.$fmt" -o "$T/out.smc" > "$T/out" 2>&1 || fail "apply $fmt: $(cat "$T/out")"
  cmp -s "$T/out.smc" "$T/hack.smc" || fail "$fmt: apply to .smc differs"
  "$VARNEL" patch apply "$T/s.sfc" "$T/h.$fmt" -o "$T/out.sfc" > /dev/null 2>&1 || fail "apply $fmt to .sfc"
  cmp -s "$T/out.sfc" "$T/hack.sfc" || fail "$fmt: apply to .sfc differs"
  "$VARNEL" patch info "$T/h.$fmt" --json > "$T/info-$fmt.json" || fail "info $fmt"
  "$VARNEL" patch info "$T/h.$fmt" | grep -q "^$(echo "$fmt" | tr a-z A-Z) patch" || fail "info text $fmt"
done
cmp -s "$T/s.smc" "$T/orig.smc" || fail "an original changed"
# The room moved within the image: the BPS patch copies it rather than carrying it.
[ "$(stat -c %s "$T/h.bps")" -lt "$(stat -c %s "$T/h.ips")" ] || fail "BPS is not smaller than IPS"
python3 - "$SCHEMA" "$T/info-bps.json" "$T/info-ips.json" <<'PY' || fail "info JSON"
import json, sys, jsonschema, zlib
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
for f in sys.argv[2:]:
    jsonschema.validate(json.load(open(f)), schema, cls=jsonschema.Draft202012Validator)
bps = json.load(open(sys.argv[2]))
assert bps["valid"] and bps["sourceSize"] == 0x400000 and json.loads(bps["metadata"])["creator"].startswith("varnel ")
rom = open(sys.argv[2].rsplit("/", 1)[0] + "/s.sfc", "rb").read()
assert bps["sourceCrc32"] == "%08X" % zlib.crc32(rom)
PY

# --dry-run checks and writes nothing; --in-place replaces the original.
"$VARNEL" patch apply "$T/s.smc" "$T/h.bps" --dry-run > "$T/out" 2>&1 || fail "dry run"
grep -q "dry run: nothing written" "$T/out" || fail "dry run text: $(cat "$T/out")"
cp "$T/s.smc" "$T/inplace.smc"
"$VARNEL" patch apply "$T/inplace.smc" "$T/h.ips" --in-place > /dev/null 2>&1 || fail "--in-place"
cmp -s "$T/inplace.smc" "$T/hack.smc" || fail "--in-place result"

# Refusals: one line, exit 1, no output, the original untouched.
head -c 100 "$T/h.bps" > "$T/cut.bps"
cp "$T/h.bps" "$T/bad.bps"; printf '\x55' | dd of="$T/bad.bps" bs=1 seek=40 conv=notrunc 2> /dev/null
cp "$T/h.ips" "$T/noeof.ips"; truncate -s -3 "$T/noeof.ips"
echo "hello" > "$T/text.bps"
while IFS='|' read -r original patch message; do
  rm -f "$T/never.smc"
  "$VARNEL" patch apply "$T/$original" "$T/$patch" -o "$T/never.smc" > "$T/out" 2> "$T/err"
  [ $? = 1 ] || fail "$patch on $original: not exit 1"
  [ "$(wc -l < "$T/err")" = 1 ] || fail "$patch: not one line: $(cat "$T/err")"
  grep -qF "$message" "$T/err" || fail "$patch: message $(cat "$T/err")"
  [ -e "$T/never.smc" ] && fail "$patch: an output was written"
  cmp -s "$T/s.smc" "$T/orig.smc" || fail "$patch: the original changed"
done <<'CASES'
hack.smc|h.bps|wrong original: its CRC32 is
s.smc|cut.bps|the patch is damaged or truncated
s.smc|bad.bps|the patch is damaged or truncated: its CRC32 is
s.smc|noeof.ips|the patch is truncated: it ends without "EOF"
s.smc|text.bps|not a patch
s.smc|missing.bps|Couldn't open file:
CASES
"$VARNEL" patch apply "$T/s.smc" "$T/h.bps" -o "$T/s.smc" > /dev/null 2> "$T/err" && fail "-o ORIGINAL was taken"
grep -q "give --in-place" "$T/err" || fail "-o ORIGINAL message: $(cat "$T/err")"
ln -s s.smc "$T/link.smc"
"$VARNEL" patch apply "$T/s.smc" "$T/h.bps" -o "$T/link.smc" > /dev/null 2>&1 && fail "a link to ORIGINAL was taken as -o"
"$VARNEL" patch create "$T/s.smc" "$T/hack.smc" -o "$T/hack.smc" > /dev/null 2>&1 && fail "create over MODIFIED"
cmp -s "$T/s.smc" "$T/orig.smc" || fail "the original changed"
"$VARNEL" patch create "$T/s.smc" "$T/hack.smc" -o "$T/h.xyz" > /dev/null 2>&1
[ $? = 2 ] || fail "an unknown patch name is not a usage error"
"$VARNEL" patch info "$T/cut.bps" --json > "$T/cut.json" 2> /dev/null && fail "info of a cut patch exited 0"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert not d["valid"] and d["problem"], d' "$T/cut.json" \
  || fail "info of a cut patch"
# IPS cannot address past 16 MiB.
truncate -s 17M "$T/big.sfc"
"$VARNEL" patch create "$T/s.sfc" "$T/big.sfc" -o "$T/big.ips" > /dev/null 2> "$T/err" && fail "a 17 MiB IPS was made"
grep -q "make a BPS patch" "$T/err" || fail "17 MiB IPS message: $(cat "$T/err")"
[ -e "$T/big.ips" ] && fail "a refused IPS was written"
echo "patch: ok"
