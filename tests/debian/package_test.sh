#!/usr/bin/env bash
# package_test.sh SOURCE_DIR WORKDIR VERSION
# Builds the Debian package from a copy of the source tree with dpkg-buildpackage (its
# dh_auto_test runs the tests that need no server), checks it with lintian, unpacks it into a
# throwaway root and runs and validates what it installed there.
set -uo pipefail
src=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work/build" "$work/root"
fail() { echo "FAIL: $*" >&2; exit 1; }

# 0. debian/control asks for what the build needs: every build package of scripts/deps.sh.
# shellcheck source=scripts/deps.sh
source "$src/scripts/deps.sh"
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$src/debian/control")
for pkg in "${vardoke_build_packages[@]}"; do
  case "$pkg" in g++ | make) continue ;; esac # build-essential
  grep -Eq "(^|[ ,:])$pkg( |,|$)" <<<"$build_depends" ||
    fail "debian/control does not build-depend on $pkg (scripts/deps.sh needs it)"
done

# 1. A copy of the tree as it stands, without build folders: the tracked files and the new ones
#    git does not ignore, or everything but build*/ outside a git checkout.
tree="$work/build/vardoke2-$version"
mkdir -p "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree" || fail "could not copy the source tree"
else
  (cd "$src" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$tree" ||
    fail "could not copy the source tree"
fi

# 2. The source package, from the pristine copy, so that lintian sees debian/ as well; then the
#    binary package, built as a user would; half the cores, so that the other tests that
#    ctest runs meanwhile keep theirs.
jobs=$(($(nproc) / 2))
[ "$jobs" -ge 1 ] || jobs=1
(cd "$work/build" && dpkg-source -b "vardoke2-$version") >"$work/source.log" 2>&1 ||
  { cat "$work/source.log" >&2; fail "dpkg-source -b failed"; }
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage failed"; }
deb=$(find "$work/build" -maxdepth 1 -name "vardoke2_${version}_*.deb" | head -n1)
[ -n "$deb" ] || fail "no vardoke2_${version}_*.deb was built"
changes=$(find "$work/build" -maxdepth 1 -name "vardoke2_${version}_*.changes" | head -n1)
grep -Eq 'tests passed, 0 tests failed|No tests were found' "$work/build.log" ||
  grep -q 'nocheck' <<<"${DEB_BUILD_OPTIONS:-}" || fail "dh_auto_test ran no tests"

# 3. lintian on both: any warning or error fails; its informational tags stay in the log.
lintian --fail-on error,warning --display-info \
  "$work/build/vardoke2_$version.dsc" "$changes" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }

# 4. The package's own metadata: the version, and dependencies taken from what it links.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libportaudio2 libespeak-ng1 libasound2 libsqlite3-0; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -Eq 'gtest|gmock|benchmark|-dev' <<<"$depends" && fail "Depends names build packages: $depends"

# 5. What it installs, run and validated from the unpacked root.
dpkg -x "$deb" "$work/root" || fail "dpkg -x"
root="$work/root"
unexpected=$(find "$root/usr/bin" -mindepth 1 ! -name vardoke2 ! -name vardoke2-export)
[ -z "$unexpected" ] || fail "unexpected programs installed: $unexpected"
# The statistics' charts, a module the program loads from its own library folder.
[ -f "$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vardoke2/vardoke2-charts.so" ] ||
  fail "the charts module is not in the package"
grep -q libqt6charts6 <<<"$depends" || fail "Depends lacks the charts module's libqt6charts6: $depends"

env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" "$root/usr/bin/vardoke2" --version \
  >"$work/version.out" 2>&1 || fail "vardoke2 --version: $(cat "$work/version.out")"
[ "$(cat "$work/version.out")" = "Vardoke2 $version" ] || fail "vardoke2 --version: $(cat "$work/version.out")"
[ -e "$work/config" ] && fail "vardoke2 --version touched the settings folder"

# The export tool is packaged as soon as the source tree has it (its manual page comes with it).
if [ -f "$tree/man/vardoke2-export.1" ]; then
  [ -x "$root/usr/bin/vardoke2-export" ] || fail "vardoke2-export is not in the package"
  "$root/usr/bin/vardoke2-export" --help >"$work/export-help.out" 2>&1 ||
    fail "vardoke2-export --help: $(cat "$work/export-help.out")"
  [ -s "$work/export-help.out" ] || fail "vardoke2-export --help printed nothing"
  [ -f "$root/usr/share/man/man1/vardoke2-export.1.gz" ] || fail "vardoke2-export.1 not installed"
fi

share="$root/usr/share"
id=io.github.vardoke2.Vardoke2
[ -f "$share/man/man1/vardoke2.1.gz" ] || fail "vardoke2.1 not installed"
out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1) || fail "desktop entry: $out"
grep -E ': (error|warning):' <<<"$out" && fail "desktop entry: $out"
# The metainfo as installed, beside the desktop entry it launches; anything above a pedantic
# hint fails.
out=$(appstreamcli validate --no-net --strict "$share/metainfo/$id.metainfo.xml" 2>&1) ||
  fail "metainfo: $out"
out=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1) || fail "installed metadata: $out"
[ -f "$share/icons/hicolor/scalable/apps/vardoke2.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/vardoke2.png" ] || fail "no ${size}x${size} icon"
done
icon=$(sed -n 's/^Icon=//p' "$share/applications/$id.desktop")
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
  "$share/metainfo/$id.metainfo.xml")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon '$icon' is not installed"
[ -f "$share/applications/$launchable" ] || fail "the metainfo's launchable '$launchable' is not installed"
# Under Wayland the window's app_id, the desktop file name the program gives Qt, is how the
# desktop finds the entry; Qt keeps it as a UTF-16 literal in the program.
strings -el "$root/usr/bin/vardoke2" | grep -qx "$id" ||
  fail "the program does not name its desktop entry $id"

echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Installed-Size) KiB installed; lintian clean"
