#!/usr/bin/env bash
# Shell completion as written by the tool: bash completes names with spaces whole, room numbers,
# ranges and lists, fixed values and comma lists, and offers no file names before a command; the
# zsh and fish files load in their shells (when installed) and offer the same.
set -u
VARNEL="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$T"
touch "my game.smc" other.smc
"$VARNEL" --bash-completion > varnel.bash && bash -n varnel.bash || fail "bash completion does not parse"

# bash_offers WORDS... : what bash offers for the last word, one per line.
bash_offers() {
  bash -c 'source ./varnel.bash; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _varnel; printf "%s\n" "${COMPREPLY[@]}"' \
    _ varnel "$@"
}
# zsh_offers WORDS...: the zsh function run with compadd, compset, _describe and _files stood in
# for by functions that match as zsh does (on PREFIX, after what compset moved to IPREFIX).
zsh_offers() {
  zsh -f -c '
    compadd() { while [[ $1 != -- ]]; do shift; done; shift
      local w; for w; do [[ $w == "$PREFIX"* ]] && print -r -- "$IPREFIX$w"; done; return 0; }
    compset() { [[ $1 == -P ]] || return 1; local m=${(M)PREFIX##${~2}}; [[ -n $m ]] || return 1
      IPREFIX+=$m; PREFIX=${PREFIX#$m}; }
    _describe() { local e; for e in ${(P)4}; do compadd -- ${e%%:*}; done; }
    _files() { local f; for f in *(N); do compadd -- $f; done; }
    _message() { :; }
    source ./_varnel > /dev/null
    words=(varnel "$@"); CURRENT=$#words; PREFIX=${words[CURRENT]}; IPREFIX=""
    _varnel' _ "$@"
}
# fish_offers WORDS...: what `complete -C` offers for the command line of the words.
fish_offers() {
  local line="varnel" w
  for w in "$@"; do line+=" $w"; done
  fish -N -c 'source ./varnel.fish; complete -C"$argv[1]"' "$line" | cut -f1
}
# expect WHAT WANT... -- WORDS...: the offers are exactly WANT (in any order).
expect() {
  local what="$1" shell="$2"; shift 2
  local want=()
  while [ "$1" != "--" ]; do want+=("$1"); shift; done
  shift
  local got
  got="$("${shell}_offers" "$@" | sort)"
  [ "$got" = "$(printf '%s\n' "${want[@]}" | sort)" ] || fail "$shell, $what: offered '$(echo $got)' for '$*'"
}
commands=(info decompress compress demo-rom export import save-map insert objects graphics palette patch world)
jobs=($(seq 1 "$(nproc)" | grep '^1'))
for shell in bash zsh fish; do
  if [ "$shell" != bash ]; then
    command -v "$shell" > /dev/null || { echo "$shell not installed: skipped"; continue; }
    "$VARNEL" --$shell-completion > "$([ $shell = zsh ] && echo _varnel || echo varnel.fish)" || fail "--$shell-completion"
  fi
  if [ "$shell" = zsh ]; then
    zsh -n _varnel || fail "zsh completion does not parse"
    # compinit finds it by its #compdef line, as it finds the installed file.
    [ "$(zsh -f -c 'fpath=($PWD $fpath); autoload -Uz compinit && compinit -u -D; print ${_comps[varnel]}')" = _varnel ] \
      || fail "zsh: compinit does not take _varnel for varnel"
  fi
  [ "$shell" = fish ] && { fish -n varnel.fish || fail "fish completion does not parse"; }
  expect "no files before a command" $shell "${commands[@]}" -- ""
  expect "commands by prefix" $shell export -- ex
  expect "subcommands" $shell export import -- objects ""
  expect "a name with spaces" $shell "my game.smc" -- info my
  if [ "$shell" != zsh ]; then  # zsh takes the quotes off before its functions see the word
    expect "a quoted name" $shell "my game.smc" -- info '"my g'
    expect "a name with an escaped space" $shell "my game.smc" -- info 'my\ g'
  fi
  expect "--room" $shell all 0-1BF -- info x.smc --room ""
  expect "--room numbers" $shell 1B 1B0 1B1 1B2 1B3 1B4 1B5 1B6 1B7 1B8 1B9 1BA 1BB 1BC 1BD 1BE 1BF -- export x --room 1B
  expect "--room ranges" $shell 3-1B 3-1B0 3-1B1 3-1B2 3-1B3 3-1B4 3-1B5 3-1B6 3-1B7 3-1B8 3-1B9 3-1BA 3-1BB 3-1BC 3-1BD \
    3-1BE 3-1BF -- info x --room 3-1B
  expect "--room lists" $shell 0,3-1BF -- save-map x --room 0,3-1BF
  expect "--room lists" $shell 5,all -- save-map x --room 5,al
  expect "--format" $shell png bmp tmx tmj -- export x.smc --format ""
  [ $shell = bash ] && expect "--format=" $shell png bmp tmx tmj -- export x.smc --format = ""
  [ $shell = bash ] && expect "--format=" $shell png bmp tmx tmj -- export x.smc --format =
  expect "--without" $shell gfx,palette -- insert x.smc --without gfx,pa
  expect "--png-level" $shell 1 10 11 12 -- export x --png-level 1
  expect "-j" $shell "${jobs[@]}" -- info x -j 1
  expect "an address" $shell -- insert x --at ""
  expect "an option" $shell --room -- save-map x --ro
done
echo "completion: all checks passed"
