#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: exactly the expected files (the licence and docs/
# among them), the installed programs answer --version, the zsh and fish completions load, the desktop entry and the AppStream metadata validate, the MIME type maps
# *.vnm, both manual pages render, the bash completion completes every command of `varnel --help`,
# and a BUILD_TESTING=OFF configuration asks for no test framework.
#   install_test.sh BUILD_DIR SOURCE_DIR APP_ID "VERSION STAGE" GUI(0|1)
set -u
BUILD="$1" SRC="$2" ID="$3" VERSION="$4" GUI="$5"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
P="$T/prefix"

cmake --install "$BUILD" --prefix "$P" > "$T/install.log" 2>&1 || { cat "$T/install.log" >&2; fail "cmake --install"; }

expected=(bin/varnel share/man/man1/varnel.1 share/bash-completion/completions/varnel share/zsh/site-functions/_varnel
          share/fish/vendor_completions.d/varnel.fish share/doc/varnel/LICENSE share/doc/varnel/README.md)
for doc in "$SRC"/docs/*.md "$SRC"/docs/*.json; do expected+=("share/doc/varnel/$(basename "$doc")"); done
if [ "$GUI" = 1 ]; then
  expected+=(bin/varnel-editor share/man/man1/varnel-editor.1 "share/applications/$ID.desktop"
             "share/metainfo/$ID.metainfo.xml" "share/mime/packages/$ID.xml"
             "share/icons/hicolor/scalable/apps/$ID.svg")
  for size in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$ID.png"); done
fi
(cd "$P" && find . -type f | sed 's|^\./||' | sort) > "$T/installed"
printf '%s\n' "${expected[@]}" | sort > "$T/expected"
diff -u "$T/expected" "$T/installed" || fail "installed files differ from the expected list"

# The licence and the documents, as in the source tree; every JSON Schema among them.
cmp -s "$SRC/LICENSE" "$P/share/doc/varnel/LICENSE" || fail "installed LICENSE differs"
grep -q "^MIT License" "$P/share/doc/varnel/LICENSE" && grep -q "Copyright (c) the Varnel room editor authors" \
  "$P/share/doc/varnel/LICENSE" || fail "LICENSE is not the MIT licence of the Varnel room editor authors"
for doc in "$SRC"/docs/*.md "$SRC"/docs/*.json; do
  cmp -s "$doc" "$P/share/doc/varnel/$(basename "$doc")" || fail "installed $(basename "$doc") differs"
done
ls "$P"/share/doc/varnel/varnel-*.schema.json > /dev/null || fail "no JSON Schema installed"
# The zsh and fish completions load in their shells, from where they were installed.
if command -v zsh > /dev/null; then
  [ "$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit && compinit -u -D; print ${_comps[varnel]}' _ \
       "$P/share/zsh/site-functions")" = _varnel ] || fail "zsh does not load the installed _varnel"
fi
if command -v fish > /dev/null; then
  fish -N -c 'source $argv[1]; complete -C"varnel ex"' "$P/share/fish/vendor_completions.d/varnel.fish" \
    | grep -q "^export" || fail "fish does not load the installed varnel.fish"
fi

# The programs, as installed.
[ "$("$P/bin/varnel" --version)" = "varnel $VERSION" ] || fail "varnel --version"

# Manual pages render without warnings and name their program.
pages=(varnel)
[ "$GUI" = 1 ] && pages+=(varnel-editor)
for page in "${pages[@]}"; do
  out="$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$P/share/man/man1/$page.1" 2> "$T/man.err")" || fail "man -l $page"
  [ ! -s "$T/man.err" ] || { cat "$T/man.err" >&2; fail "man warnings for $page"; }
  grep -q "^NAME" <<< "$out" && grep -q "$page - " <<< "$out" || fail "$page.1 has no NAME line"
  grep -q "$VERSION" <<< "$out" || fail "$page.1 does not carry the version"
done

# The completion offers every command the tool lists (subcommands too), and each one's options.
subcommands() { "$P/bin/varnel" "$@" --help | awk 'tolower($0) ~ /^subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1}'; }
complete_words() {  # the completions of the words given, the last being completed
  (cd "$T" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _varnel; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$P/share/bash-completion/completions/varnel" varnel "$@")
}
check_command() {  # the words of one command
  local opt sub
  for opt in $("$P/bin/varnel" "$@" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    complete_words "$@" "--" | grep -qx -- "$opt" || fail "completion of '$*' lacks $opt"
  done
  for sub in $(subcommands "$@"); do
    complete_words "$@" "" | grep -qx "$sub" || fail "completion of '$*' lacks the command $sub"
    check_command "$@" "$sub"
  done
}
[ -n "$(subcommands)" ] || fail "no commands in varnel --help"
for c in $(subcommands); do
  complete_words "" | grep -qx "$c" || fail "completion lacks the command $c"
  check_command "$c"
done
complete_words export --ro | grep -qx -- --room || fail "completion of export --ro"

if [ "$GUI" = 1 ]; then
  [ "$("$P/bin/varnel-editor" --version)" = "varnel-editor $VERSION" ] || fail "varnel-editor --version"
  desktop="$P/share/applications/$ID.desktop"
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  grep -qx "Icon=$ID" "$desktop" || fail "desktop file Icon="
  grep -qx "Categories=Development;" "$desktop" || fail "desktop file categories"
  appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml" > "$T/as.log" 2>&1 \
    || { cat "$T/as.log" >&2; fail "appstreamcli validate"; }
  grep -q "<release version=\"${VERSION%% *}\"" "$P/share/metainfo/$ID.metainfo.xml" || fail "metainfo release version"
  grep -q "<project_license>MIT</project_license>" "$P/share/metainfo/$ID.metainfo.xml" \
    && grep -q "<metadata_license>CC0-1.0</metadata_license>" "$P/share/metainfo/$ID.metainfo.xml" \
    || fail "metainfo licences"
  # Listed for SNES ROM images, but not their preferred handler.
  grep -q "^MimeType=.*application/vnd.nintendo.snes.rom" "$desktop" && grep -qx "InitialPreference=0" "$desktop" \
    || fail "desktop file: SNES ROMs listed at the lowest preference"
  # The MIME package compiles, and maps *.vnm to the editor's type.
  update-mime-database "$P/share/mime" || fail "update-mime-database"
  grep -qx "50:application/x-varnel-map:\*.vnm" "$P/share/mime/globs2" || fail "*.vnm glob"
  grep -q "application/x-varnel-map" "$desktop" || fail "desktop file MimeType"
  python3 - "$P/share/icons/hicolor" "$ID" <<'PY' || fail "icon sizes"
import struct, sys
root, name = sys.argv[1], sys.argv[2]
for size in (16, 24, 32, 48, 64, 128, 256):
    data = open(f"{root}/{size}x{size}/apps/{name}.png", "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", size
    assert struct.unpack(">II", data[16:24]) == (size, size), size
PY
fi

# A packager's build needs no test framework and builds no tests or benchmarks.
cmake -S "$SRC" -B "$T/packager" -DBUILD_TESTING=OFF -DVARNEL_GUI=OFF > "$T/configure.log" 2>&1 \
  || { cat "$T/configure.log" >&2; fail "configure with BUILD_TESTING=OFF"; }
grep -qE "^(GTest|benchmark)_DIR" "$T/packager/CMakeCache.txt" && fail "BUILD_TESTING=OFF still looks for GoogleTest or benchmark"
cmake --build "$T/packager" --target help | grep -qE "unit_|gui_|bench_" && fail "BUILD_TESTING=OFF still has test targets"
exit 0
