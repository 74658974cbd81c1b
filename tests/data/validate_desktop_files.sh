#!/usr/bin/env bash
# validate_desktop_files.sh SOURCE_DIR DATA_BUILD_DIR VERSION
# The desktop entry and the metainfo as the validators see them, the licence files, the manual
# pages as man formats them, the version they all state, and the rendered icons' sizes.
set -uo pipefail
src=$1
built=$2
version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

id=io.github.vardoke2.Vardoke2
desktop="$src/data/$id.desktop"
metainfo="$src/data/$id.metainfo.xml"

# desktop-file-validate prints hints too; only errors and warnings fail it.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry: $out"
grep -E ': (error|warning):' <<<"$out" && fail "desktop entry: $out"
# An entry that offers to open a file type must pass the file on.
if grep -q '^MimeType=' "$desktop"; then
  grep -Eq '^Exec=.* %[fFuU]( |$)' "$desktop" ||
    fail "the desktop entry has a MimeType but its Exec takes no file: $(grep '^Exec=' "$desktop")"
fi

# The metainfo on its own, then beside the desktop entry as they are installed, where its
# launchable must name that entry. --strict fails on anything above a pedantic hint.
out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) || fail "metainfo: $out"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/usr/share/applications" "$tree/usr/share/metainfo"
cp "$desktop" "$tree/usr/share/applications/"
cp "$metainfo" "$tree/usr/share/metainfo/"
out=$(appstreamcli validate-tree --no-net --strict "$tree" 2>&1) || fail "metainfo with the entry: $out"

# The licence: the full GPL-3 text, and the same licence in the package's and the AppStream
# metadata.
cmp -s "$src/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL-3"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo's project_license is not GPL-3.0-or-later"
[ "$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$src/debian/copyright")" = "GPL-3+" ] ||
  fail "debian/copyright does not license Files: * under GPL-3+"

# The manual pages format without a warning from groff or man.
for page in "$src"/man/*.1; do
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "$(basename "$page"): $out"
done

release=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the build's $version"
for page in "$src"/man/*.1; do
  grep -q "^\.TH [A-Z0-9-]* 1 .* \"Vardoke2 $version\"" "$page" ||
    fail "$(basename "$page") does not state version $version: $(grep '^\.TH' "$page")"
done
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

[ "$failures" -eq 0 ] || exit 1
echo "desktop entry, metainfo ($release), licence, manual pages and icons valid"
