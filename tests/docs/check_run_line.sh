#!/usr/bin/env bash
# The README's run line: the targets it builds exist and build in this tree,
# and its command prints what the README shows after it.
#
#   check_run_line.sh README BUILD_DIR
set -euo pipefail
readme=$1 build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
line=$(grep -m 1 -E '^    sh scripts/install-deps && .*build/bin/whereabouts ' "$readme" | sed 's/^    //') ||
  fail "no run line in $readme"
targets=$(sed -n 's/.*cmake --build build -j4 --target \([^&]*\) &&.*/\1/p' <<<"$line")
[ -n "$targets" ] || fail "the run line builds every target: $line"
# shellcheck disable=SC2086  # the targets are words
cmake --build "$build" --target $targets >/dev/null || fail "the run line's targets do not build: $targets"
numbers=${line##*build/bin/whereabouts }
# shellcheck disable=SC2086  # the numbers are words
got=$("$build/bin/whereabouts" $numbers)
shown=$(awk '/^The first prints/ { on = 1; next } on && /^    / { sub(/^    /, ""); print; next } on && NF { exit }' "$readme")
[ "$got" = "$shown" ] || fail "the run line printed
$got
--- the README shows:
$shown"
echo "the README's run line builds $targets and prints what it shows"
