#!/usr/bin/env bash
# Installs the graphical program's component into a scratch prefix and checks that the desktop
# entry (opening a file through -o), the file type of rich models and a help page are there.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component gui > /dev/null
entry="$prefix/share/applications/tarpo.desktop"
grep -qx 'Exec=TARPO64_12 -o%f' "$entry" || { echo "no Exec line with -o%f in $entry"; exit 1; }
grep -qx 'MimeType=application/x-tarpo-model;' "$entry" || { echo "no MimeType in $entry"; exit 1; }
grep -q '<glob pattern="\*.qx4"/>' "$prefix/share/mime/packages/tarpo-mime.xml" ||
  { echo "no *.qx4 glob"; exit 1; }
[ -x "$prefix/bin/TARPO64_12" ] || { echo "program not installed"; exit 1; }
[ -f "$prefix/share/tarpo/help/1002.html" ] || { echo "help pages not installed"; exit 1; }
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry"; fi
