#!/usr/bin/env bash
# translations_current_test.sh SOURCE_DIR WORKDIR
# The English catalogue holds every text of the sources and no other: lupdate run over them
# changes nothing in a copy of it. When this fails, run scripts/update-translations.sh and give
# the new texts their English.
set -uo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
ts="$src/src/app/translations/vardoke2_en.ts"
cp "$ts" "$work/vardoke2_en.ts"
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -silent -locations none -no-obsolete -source-language ru -target-language en -I "$src/src" \
  "$src/src/app" -ts "$work/vardoke2_en.ts" >"$work/lupdate.log" 2>&1 ||
  { cat "$work/lupdate.log" >&2; echo "FAIL: lupdate" >&2; exit 1; }
# A warning means lupdate could not place a text in its class: it would never be translated.
if [ -s "$work/lupdate.log" ]; then
  echo "FAIL: lupdate warned:" >&2
  cat "$work/lupdate.log" >&2
  exit 1
fi
if ! cmp -s "$ts" "$work/vardoke2_en.ts"; then
  echo "FAIL: the catalogue is behind the sources; run scripts/update-translations.sh:" >&2
  diff -u "$ts" "$work/vardoke2_en.ts" | head -n 60 >&2
  exit 1
fi
echo "$(grep -c '<message>' "$ts") texts, all in the catalogue"
