#!/usr/bin/env bash
# validate_desktop_files.sh SOURCE_DIR DATA_BUILD_DIR VERSION
# The desktop entry and the metainfo as the validators see them, the version they and the manual
# page state, and the rendered icons' sizes.
set -uo pipefail
src=$1
built=$2
version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# desktop-file-validate prints hints too; only errors and warnings fail it.
out=$(desktop-file-validate "$src/data/vardoke2.desktop" 2>&1) || fail "desktop entry: $out"
grep -E ': (error|warning):' <<<"$out" && fail "desktop entry: $out"

# The component id stays the program's plain name until the project has a domain of its own for
# a reverse-DNS one (see README, Installing); every other finding fails.
out=$(appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
  "$src/data/vardoke2.metainfo.xml" 2>&1) || fail "metainfo: $out"

release=$(grep -o -m1 '<release version="[^"]*"' "$src/data/vardoke2.metainfo.xml" | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the build's $version"
grep -q "^\.TH VARDOKE2 1 .* \"Vardoke2 $version\"" "$src/man/vardoke2.1" ||
  fail "the manual page does not state version $version: $(grep '^\.TH' "$src/man/vardoke2.1")"
changelog=$(head -n1 "$src/debian/changelog" | sed -n 's/^vardoke2 (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] || fail "debian/changelog's newest entry is '$changelog', the build's $version"

# A PNG's width and height are the big-endian words at bytes 16 and 20 of its header.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" 2>/dev/null) || return 1
  # shellcheck disable=SC2086  # eight numbers, split on purpose
  set -- $bytes
  [ $# -eq 8 ] || return 1
  echo "$(((($1 * 256 + $2) * 256 + $3) * 256 + $4))x$(((($5 * 256 + $6) * 256 + $7) * 256 + $8))"
}
for size in 16 22 24 32 48 64 128 256; do
  png="$built/icons/${size}x${size}/vardoke2.png"
  [ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "icon $png is not a PNG"
  got=$(png_size "$png")
  [ "$got" = "${size}x${size}" ] || fail "icon $png is '$got'"
done

# The screenshot the metainfo names is the one in the tree, at the size it states.
shot=$(png_size "$src/data/screenshots/main-window.png")
stated=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/p' \
  "$src/data/vardoke2.metainfo.xml")
[ "$shot" = "$stated" ] || fail "the screenshot is '$shot', the metainfo says '$stated'"

[ "$failures" -eq 0 ] || exit 1
echo "desktop entry, metainfo ($release), manual page and icons valid"
