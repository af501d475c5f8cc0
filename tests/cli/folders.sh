#!/usr/bin/env bash
# Saves into one folder: a batch of every room at any job count, a damaged journal moved aside
# (said once, the save goes on), and kills at every step of insert, export and save-map that
# leave nothing of ours behind once the next run has been there.
set -u
VARNEL="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
exec 3>&2  # failures, while the shell's own notes of the killed runs go nowhere
fail() { echo "FAIL: $*" >&3; exit 1; }

"$VARNEL" demo-rom "$T/demo.smc" > /dev/null || fail "demo-rom"

# Every room into one folder on 15 jobs: every room saved, the shared files once each.
mkdir "$T/multi"
"$VARNEL" -v save-map "$T/demo.smc" --room all -j 15 -o "$T/multi/r{room}.vnm" > "$T/out" 2> "$T/err" \
  || fail "save-map --room all -j 15: $(sort "$T/err" | uniq -c | sort -rn | head -3)"
[ "$(ls "$T/multi" | grep -c '\.vnm$')" -eq 448 ] || fail "not every room has its definition"
[ "$(grep -c '^room 0x[0-9A-F]*: Map saved to file ' "$T/err")" -eq 448 ] || fail "not every room was saved: $(grep -v 'Map saved' "$T/err" | head -3)"
[ -z "$(ls -A "$T/multi" | grep '^\.')" ] || fail "the batch left $(ls -A "$T/multi" | grep '^\.' | head -3)"
for r in 0 5 1BF; do
  "$VARNEL" insert "$T/demo.smc" --map "$T/multi/r$(printf %03X 0x$r).vnm" --dry-run > /dev/null 2>&1 \
    || fail "room $r of the batch does not open"
done

# A journal that is no journal: moved aside, said once, and the save goes on.
mkdir "$T/damaged"
printf 'varnel file set 1\n99999999999:garbage' > "$T/damaged/.varnel-set.journal"
"$VARNEL" save-map "$T/demo.smc" --room 2 -o "$T/damaged/r.vnm" > /dev/null 2> "$T/err" || fail "save-map over a damaged journal: $(cat "$T/err")"
[ "$(grep -c '^varnel: Warning....! ' "$T/err")" -eq 1 ] || fail "the damaged journal: $(cat "$T/err")"
grep -qxF "varnel: Warning....! $T/damaged/.varnel-set.journal could not be read as a journal of saved files: it was moved aside to $T/damaged/.varnel-set.journal.damaged, and the files it may name were left as they are." "$T/err" \
  || fail "the damaged journal: $(cat "$T/err")"
[ -e "$T/damaged/.varnel-set.journal" ] && fail "the damaged journal is still in the way"
[ -e "$T/damaged/.varnel-set.journal.damaged" ] || fail "the damaged journal was not kept aside"
"$VARNEL" save-map "$T/demo.smc" --room 3 -o "$T/damaged/s.vnm" > /dev/null 2> "$T/err" || fail "the next save-map"
grep -q "Warning" "$T/err" && fail "the damaged journal was reported twice: $(cat "$T/err")"

# Kills at every step of a command's file writes: after the next run into that folder (later
# than a minute, as leftovers younger than that may still be some other machine's), no file of
# ours is left but the command's own outputs and the image.
ours() { ls -A "$1" | grep -E '^\.(.*\.[0-9]+-[0-9]+\.(tmp|old)|varnel-set\..*)$'; }
sweep() {  # name, folder, command...
  local name="$1" dir="$2" step
  shift 2
  for step in $(seq 1 200); do
    VARNEL_TEST_KILL_AT_STEP=$step "$@" > /dev/null 2>&1
    [ $? -eq 137 ] || return 0  # no step left to kill at: the command ran to its end
    find "$dir" -maxdepth 1 -name '.*' -exec touch -h -d '2 minutes ago' {} +
    "$@" > /dev/null 2>&1 || fail "$name: the run after a kill at step $step failed"
    [ -z "$(ours "$dir")" ] || fail "$name: a kill at step $step left $(ours "$dir" | head -3)"
  done
  fail "$name: still killed at step 200"
}
mkdir "$T/ins" "$T/exp" "$T/sm"
cp "$T/demo.smc" "$T/ins/game.smc"
"$VARNEL" save-map "$T/demo.smc" --room 2 -o "$T/ins/map.vnm" > /dev/null 2>&1 || fail "save-map for insert"
sweep insert "$T/ins" "$VARNEL" insert "$T/ins/game.smc" --map "$T/ins/map.vnm" --backup 2> /dev/null
sweep export "$T/exp" "$VARNEL" export "$T/demo.smc" --room 2 -o "$T/exp/r.bmp" 2> /dev/null
sweep save-map "$T/sm" "$VARNEL" save-map "$T/demo.smc" --room 0-1 -o "$T/sm/r{room}.vnm" 2> /dev/null
exit 0
