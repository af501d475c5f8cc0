#!/usr/bin/env bash
# varnel compress / decompress: round trips through a ROM image, and the error paths.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Tile-like input with runs and repeats, 0x3000 bytes.
python3 - "$T/in.bin" <<'PY'
import random, sys
random.seed(7)
tiles = [bytes(random.randrange(256) & random.randrange(256) for _ in range(32)) for _ in range(10)]
data = bytearray()
while len(data) < 0x3000:
    data += tiles[random.randrange(10)] if random.randrange(4) else bytes(32)
open(sys.argv[1], "wb").write(data[:0x3000])
PY

for mode in "" "--optimal"; do
  size_hex=$("$VARNEL" compress "$T/in.bin" -o "$T/stream.bin" $mode) || fail "compress $mode exited $?"
  [ "$(printf '%d' "$size_hex")" -eq "$(stat -c %s "$T/stream.bin")" ] || fail "compress $mode printed $size_hex"
  # A ROM of zeros with the stream at file offset 0x10200.
  head -c $((0x20000)) /dev/zero > "$T/rom.smc"
  dd if="$T/stream.bin" of="$T/rom.smc" bs=1 seek=$((0x10200)) conv=notrunc status=none
  count=$("$VARNEL" decompress "$T/rom.smc" --offset 10200 -o "$T/out.bin") || fail "decompress $mode exited $?"
  [ "$count" = "0x3000" ] || fail "decompress $mode printed $count"
  cmp -s "$T/in.bin" "$T/out.bin" || fail "round trip $mode differs"
done
greedy=$("$VARNEL" compress "$T/in.bin" -o "$T/g.bin")
optimal=$("$VARNEL" compress "$T/in.bin" -o "$T/o.bin" --optimal)
[ $((optimal)) -le $((greedy)) ] || fail "optimal $optimal larger than greedy $greedy"

# The greedy stream of eight bytes 0x41 is 15 00 41 FF FD 00 F0 00.
printf 'AAAAAAAA' > "$T/a.bin"
"$VARNEL" compress "$T/a.bin" -o "$T/a.str" > /dev/null || fail "compress of 8 bytes"
[ "$(od -An -tx1 "$T/a.str" | tr -d ' \n')" = "150041fffd00f000" ] || fail "stream of eight A bytes"

# A capacity below the output: the count is printed, only the capacity is written.
out=$("$VARNEL" decompress "$T/rom.smc" --offset 0x10200 --capacity 100 -o "$T/part.bin" 2> "$T/err") \
  || fail "truncated decompress exited $?"
[ "$out" = "0x3000" ] || fail "truncated decompress printed $out"
[ "$(stat -c %s "$T/part.bin")" -eq 256 ] || fail "truncated output size"
cmp -s "$T/part.bin" <(head -c 256 "$T/in.bin") || fail "truncated output bytes"
grep -q "^varnel: Structure too large, will be truncated" "$T/err" || fail "no truncation warning"

# Failures: a stream of zeros (a copy before the first byte), a missing ROM, short and long inputs.
"$VARNEL" decompress "$T/rom.smc" --offset 0x200 -o "$T/x.bin" 2> "$T/err"
[ $? -eq 1 ] || fail "bad stream should exit 1"
grep -q "^varnel: Decompression of structure failed: stream at 0x200$" "$T/err" || fail "bad stream message: $(cat "$T/err")"
[ ! -e "$T/x.bin" ] || fail "bad stream wrote output"

"$VARNEL" decompress "$T/missing.smc" --offset 0x200 -o "$T/x.bin" 2> "$T/err"
[ $? -eq 1 ] || fail "missing ROM should exit 1"
grep -qxF "varnel: Couldn't open file: $T/missing.smc (No such file or directory)" "$T/err" || fail "missing ROM message: $(cat "$T/err")"

printf 'A' > "$T/one.bin"
"$VARNEL" compress "$T/one.bin" -o "$T/x.bin" 2> "$T/err"
[ $? -eq 1 ] || fail "1-byte input should exit 1"
grep -q "at least 2 bytes" "$T/err" || fail "1-byte input message"

head -c $((0x10001)) /dev/zero > "$T/big.bin"
"$VARNEL" compress "$T/big.bin" -o "$T/x.bin" 2> "$T/err"
[ $? -eq 1 ] || fail "oversized input should exit 1"
grep -q "larger than 0x10000" "$T/err" || fail "oversized input message"
head -c $((0x10000)) /dev/zero > "$T/bank.bin"
"$VARNEL" compress "$T/bank.bin" -o "$T/x.bin" > /dev/null || fail "0x10000 bytes should compress"

"$VARNEL" decompress "$T/rom.smc" --offset 12G4 -o "$T/x.bin" 2> /dev/null
[ $? -eq 2 ] || fail "bad offset should be a usage error"
"$VARNEL" decompress --help | grep -q -- "--capacity" || fail "decompress --help"
"$VARNEL" compress --help | grep -q -- "--optimal" || fail "compress --help"
echo "codec cli ok"
