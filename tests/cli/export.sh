#!/usr/bin/env bash
# varnel export: the bitmap export as BMP and PNG from the sample ROM, the view settings, and
# the failures (bad room, missing ROM, output that cannot be created or written).
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null 2>&1 || fail "demo-rom"

"$VARNEL" export "$T/demo.smc" --room 0 -o "$T/room.bmp" 2> "$T/err" || fail "bmp export exited $?"
[ "$(cat "$T/err")" = "Bitmap saved to file $T/room.bmp" ] || fail "bmp stderr: $(cat "$T/err")"
[ "$(stat -c %s "$T/room.bmp")" -eq 16777270 ] || fail "bmp size"
"$VARNEL" export "$T/demo.smc" --room 0x0 -o "$T/room.PNG" 2> "$T/err" || fail "png export exited $?"
[ "$(cat "$T/err")" = "Bitmap saved to file $T/room.PNG" ] || fail "png stderr: $(cat "$T/err")"

# The PNG holds the BMP's picture; the BMP's header is the export's; settings change the picture.
"$VARNEL" export "$T/demo.smc" --room 0 -o "$T/dark.bmp" --no-foreground --no-background 2> /dev/null || fail "dark"
"$VARNEL" export "$T/demo.smc" --room 0 -o "$T/arrows.bmp" --no-foreground --no-background --direction-tiles \
  2> /dev/null || fail "arrows"
"$VARNEL" export "$T/demo.smc" --room 0 -o "$T/prio.bmp" --priority 2> /dev/null || fail "priority"
python3 - "$T" <<'PY' || fail "picture checks"
import struct, sys, zlib
t = sys.argv[1]
def bmp(name):
    d = open(f"{t}/{name}", "rb").read()
    return d[:54], d[54:]
def png_rgb(name):
    d = open(f"{t}/{name}", "rb").read()
    assert d[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w, h, palette = 8, b"", 0, 0, None
    while pos < len(d):
        n, kind = struct.unpack(">I4s", d[pos:pos + 8])
        body = d[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            # A room has at most 128 palette colours and a few marker colours: indexed.
            assert (w, h, depth, colour) == (2048, 2048, 8, 3), (w, h, depth, colour)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, out, prev = zlib.decompress(idat), 2048, [], bytearray(2048)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 1] if i >= 1 else 0
            b, c = prev[i], prev[i - 1] if i >= 1 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(b"".join(palette[v] for v in line))
        prev = line
    return out
header, pixels = bmp("room.bmp")
assert header[:2] == b"BM" and struct.unpack("<IIIIiiHHI", header[2:34]) == (16777270, 0, 54, 40, 2048, 2048, 1, 32, 0)
rows = png_rgb("room.PNG")
for y in (0, 700, 1024, 2047):
    bmp_row = pixels[(2047 - y) * 8192:(2048 - y) * 8192]  # the file is bottom row first
    rgb = bytes(v for x in range(2048) for v in (bmp_row[4 * x + 2], bmp_row[4 * x + 1], bmp_row[4 * x]))
    assert rgb == rows[y], f"row {y} differs"
assert len(set(rows[1024])) > 4, "a flat picture"
_, dark = bmp("dark.bmp")
assert not any(dark), "layers off must give a black picture"
_, arrows = bmp("arrows.bmp")
colours = {arrows[i:i + 4] for i in range(0, len(arrows), 4 * 97)}
assert colours <= {b"\0\0\0\0", b"\0\xff\0\0"} and len(colours) == 2, colours
_, prio = bmp("prio.bmp")
assert prio != pixels, "priority view changed nothing"
PY

# Usage errors and failures: clear messages, no success line, nonzero exit codes.
"$VARNEL" export "$T/demo.smc" --room 1C0 -o "$T/x.bmp" 2> "$T/err"
[ $? -eq 2 ] || fail "room 1C0 not a usage error"
grep -q "room number '1C0' is not valid" "$T/err" || fail "room message: $(cat "$T/err")"
[ ! -e "$T/x.bmp" ] || fail "file written for a bad room"
"$VARNEL" export "$T/missing.smc" --room 0 -o "$T/x.bmp" 2> "$T/err"
[ $? -eq 1 ] || fail "missing ROM exit code"
grep -q "^varnel: Couldn't open file: $T/missing.smc" "$T/err" || fail "missing ROM message: $(cat "$T/err")"
for out in "$T/no/such/folder/x.bmp" "$T/no/such/folder/x.png"; do
  "$VARNEL" export "$T/demo.smc" --room 0 -o "$out" 2> "$T/err"
  [ $? -eq 1 ] || fail "unwritable $out exit code"
  [ "$(cat "$T/err")" = "varnel: Couldn't open file: $out (the folder $T/no/such/folder does not exist)" ] \
    || fail "unwritable $out message: $(cat "$T/err")"
done
# A device or a FIFO is written as a stream: a full one is one report with the reason, a FIFO
# that nobody reads is refused at once (nothing waits for a reader).
mkfifo "$T/fifo"
for out in /dev/full "$T/fifo"; do
  [ -e "$out" ] || continue
  want="varnel: Out of Hard Drive Space! $out (No space left on device)"
  [ "$out" = "$T/fifo" ] && want="varnel: Couldn't open file: $out (no program reads from it)"
  timeout 20 "$VARNEL" export "$T/demo.smc" --room 0 -o "$out" --format bmp 2> "$T/err"
  [ $? -eq 1 ] || fail "$out exit code"
  [ "$(cat "$T/err")" = "$want" ] || fail "$out message: $(cat "$T/err")"
done
timeout 20 cat "$T/fifo" > "$T/read.bmp" &
timeout 20 "$VARNEL" export "$T/demo.smc" --room 0 -o "$T/fifo" --format bmp 2> "$T/err" || fail "export into a read FIFO: $(cat "$T/err")"
wait
"$VARNEL" export "$T/demo.smc" --room 0 -o "$T/file.bmp" 2> /dev/null || fail "export to a file"
cmp -s "$T/read.bmp" "$T/file.bmp" || fail "the FIFO got other bytes than the file"
# The same for every other file the tool reads or writes: the ROM, compress and decompress.
"$VARNEL" decompress "$T/demo.smc" --offset 0x20200 -o "$T/stream.bin" > /dev/null 2>&1 || fail "decompress"
expect_refused() {  # what, then the command
  local what=$1; shift
  timeout 20 "$@" > /dev/null 2> "$T/err"
  [ $? -eq 1 ] || fail "$what exit code"
  grep -qE "$T/fifo \((not a regular file|no program reads from it)\)" "$T/err" || fail "$what message: $(cat "$T/err")"
}
expect_refused "export from a FIFO" "$VARNEL" export "$T/fifo" --room 0 -o "$T/x.bmp"
expect_refused "info on a FIFO" "$VARNEL" info "$T/fifo" --room 0
expect_refused "decompress from a FIFO" "$VARNEL" decompress "$T/fifo" --offset 0x20200 -o "$T/x.bin"
expect_refused "decompress into a FIFO" "$VARNEL" decompress "$T/demo.smc" --offset 0x20200 -o "$T/fifo"
expect_refused "compress from a FIFO" "$VARNEL" compress "$T/fifo" -o "$T/x.cmp"
expect_refused "compress into a FIFO" "$VARNEL" compress "$T/stream.bin" -o "$T/fifo"
expect_refused "save-map into a FIFO" "$VARNEL" save-map "$T/demo.smc" --room 0 -o "$T/fifo"
echo "export: ok"
