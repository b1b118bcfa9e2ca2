#!/usr/bin/env bash
# The source-format examples of a document form a data set that builds and
# checks without a message: the first indented block under each heading that
# names a source file (## `mobile.tsv`: ...) is that file.
#
#   build_format_examples.sh DOCUMENT BIN_DIR
set -euo pipefail
doc=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
awk -v dir="$work/src" '
  /^## `[a-z]+\.tsv`/ { match($0, /`[a-z]+\.tsv`/); file = substr($0, RSTART + 1, RLENGTH - 2); taken = 0; next }
  /^#/ { file = ""; next }
  file != "" && !taken && /^    / { print substr($0, 5) > (dir "/" file); inblock = 1; next }
  inblock { inblock = 0; if (file != "") taken = 1 }' "$doc"

for f in mobile.tsv areacodes.tsv callingcodes.tsv; do
  [ -s "$work/src/$f" ] || { echo "FAIL: $doc shows no example of $f"; exit 1; }
done
out=$("$bin/whereabouts-data" build "$work/src" "$work/set" 2>&1) || { echo "FAIL: build: $out"; exit 1; }
[ -z "$out" ] || { echo "FAIL: build printed: $out"; exit 1; }
out=$("$bin/whereabouts-data" check "$work/set" 2>&1) || { echo "FAIL: check: $out"; exit 1; }
[ "$out" = "$work/set: no problems" ] || { echo "FAIL: check printed: $out"; exit 1; }
