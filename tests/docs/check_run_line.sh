#!/usr/bin/env bash
# The README's run line builds targets by name, not the whole tree: they
# exist and build in this tree (readme_run_command_prints_what_readme_shows
# checks what its command prints).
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
echo "the README's run line builds $targets"
