#!/usr/bin/env bash
# update-translations.sh : brings src/app/translations/vardoke2_en.ts up to date with the texts in
# src/app (lupdate, qt6-l10n-tools). New texts come in marked unfinished; give each its English
# text (Qt Linguist, or by hand in the file) before landing: the translation test fails on any
# text without one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -silent -locations none -no-obsolete -source-language ru -target-language en -I "$root/src" \
  "$root/src/app" -ts "$root/src/app/translations/vardoke2_en.ts"
