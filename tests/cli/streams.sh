#!/usr/bin/env bash
# Streams and formats: -o - and - as input, export --format and unknown extensions, -q, and
# messages kept to one line whatever the path holds.
set -u
VARNEL="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$T"

"$VARNEL" -q demo-rom s.smc > out 2> err || fail "demo-rom"
[ -s out ] || [ -s err ] && fail "-q demo-rom printed: $(cat out err)"

# Export: the same bytes in a file and on standard output, for both formats.
for f in png bmp; do
  "$VARNEL" export s.smc --room 1 -o "r.$f" 2> err || fail "export $f"
  grep -q "^Bitmap saved to file r.$f$" err || fail "export $f success line: $(cat err)"
  "$VARNEL" export s.smc --room 1 -o - --format "$f" > "std.$f" 2> err || fail "export $f to stdout"
  cmp -s "r.$f" "std.$f" || fail "export $f: stdout differs from the file"
  [ -s err ] && fail "export to stdout printed: $(cat err)"
done
[ "$(head -c 8 r.png | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "not a PNG"
[ "$(head -c 2 r.bmp)" = "BM" ] || fail "not a BMP"
[ "$(stat -c %s r.bmp)" -eq 16777270 ] || fail "BMP size"
[ "$(stat -c %s r.png)" -lt 1000000 ] || fail "the PNG is not small: $(stat -c %s r.png)"

# A name the format cannot be told from is refused, unless --format says it; standard output
# is PNG unless told otherwise.
"$VARNEL" export s.smc --room 1 -o - 2> err | cmp -s - r.png || fail "export -o - is not the PNG: $(cat err)"
for name in x.jpg x noext; do
  "$VARNEL" export s.smc --room 1 -o "$name" > out 2> err
  [ $? -eq 2 ] || fail "export -o $name without --format must exit 2"
  grep -q "name it \*.png, \*.bmp, \*.tmx or \*.tmj, or give --format" err || fail "export -o $name: $(cat err)"
done
[ -e x.jpg ] || [ -e x ] || [ -e noext ] && fail "a refused export wrote a file"
"$VARNEL" export s.smc --room 1 -o x.jpg --format png 2> /dev/null || fail "--format png"
cmp -s x.jpg r.png || fail "--format png with another name"
"$VARNEL" export s.smc --room 1 -o x.dat --format gif > /dev/null 2>&1
[ $? -eq 2 ] || fail "--format gif must exit 2"

# Decompress and compress through pipes: the same bytes as through files.
gfx=$("$VARNEL" info s.smc --room 1 --json | python3 -c 'import json,sys; print("%X" % json.load(sys.stdin)["gfxAddress"])')
"$VARNEL" decompress s.smc --offset "$gfx" --capacity 8000 -o gfx.bin > size || fail "decompress to a file"
"$VARNEL" decompress s.smc --offset "$gfx" --capacity 8000 -o - > gfx.std 2> size.err || fail "decompress to stdout"
cmp -s gfx.bin gfx.std || fail "decompress: stdout differs from the file"
[ "$(cat size)" = "$(cat size.err)" ] || fail "decompress -o -: the size line belongs on stderr: $(cat size.err)"
"$VARNEL" compress gfx.bin -o gfx.cmp > /dev/null || fail "compress a file"
"$VARNEL" compress - -o - < gfx.bin 2> /dev/null | cmp -s - gfx.cmp || fail "compress - -o - differs from files"
"$VARNEL" decompress s.smc --offset "$gfx" -o - 2>/dev/null | "$VARNEL" compress - -o piped.cmp > /dev/null || fail "a pipe"
cmp -s piped.cmp gfx.cmp || fail "decompress | compress differs"
[ -e ./- ] && fail "a file named - was written"

# -q silences success lines, never warnings or errors.
"$VARNEL" export s.smc --room 1 -o q.png -q > out 2> err || fail "export -q"
[ -s out ] || [ -s err ] && fail "-q export printed: $(cat out err)"
"$VARNEL" -q decompress s.smc --offset "$gfx" --capacity 10 -o small.bin > out 2> err || fail "decompress -q"
[ -s out ] && fail "-q printed the size"
grep -q "Structure too large, will be truncated" err || fail "-q hid a warning: $(cat err)"
"$VARNEL" -q info missing.smc --room 0 > out 2> err
[ $? -eq 1 ] || fail "missing ROM must fail"
grep -q "Couldn't open file" err || fail "-q hid an error"

# One line per message: a newline and a tab in a path are shown escaped.
bad=$'dir\nwith\ttab.smc'
"$VARNEL" info "$bad" --room 0 > out 2> err
[ "$(wc -l < err)" -eq 1 ] || fail "a path with a newline broke the line: $(cat -A err)"
grep -qF 'dir\nwith\ttab.smc' err || fail "escaped path: $(cat -A err)"

echo "streams: all checks passed"
