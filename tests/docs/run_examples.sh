#!/usr/bin/env bash
# Runs the shell examples of a document and compares what they print with
# what the document shows. An example is an indented block (four spaces)
# whose lines start with "$ ": each such line is a command, and the indented
# lines after it, up to the next command or the end of the block, are what
# it prints (standard output and standard error together). Blocks without a
# "$ " line are not examples.
#
# The examples of one document run in order, in one temporary folder, with
# the build tree's programs first on PATH and `data` naming the source of
# the bundled data set, so that later examples can use files that earlier
# ones wrote.
#
# The update folder that the documents name (the build's setting) is
# replaced in commands by the update folder of the library that the examples
# run on, which is emptied before and after.
#
# A command that names PREFIX/ runs against the build tree installed into a
# temporary prefix (which replaces PREFIX), without LD_LIBRARY_PATH, as on a
# machine where it is installed: the SQL extensions are loaded that way.
# Commands that name the module in WHEREABOUTS_EXAMPLES_WITHOUT (one this
# build does not make) are left out, and counted as such.
#
#   run_examples.sh DOCUMENT BIN_DIR SOURCE_DIR UPDATE_DIR TESTING_UPDATE_DIR [BUILD_DIR]
set -uo pipefail
doc=$1 bin=$2 src=$3 update=$4 testing_update=$5 build=${6:-}
work=$(mktemp -d)
prefix=""
rm -rf "$testing_update" && mkdir -p "$testing_update"
trap 'rm -rf "$work" "$work.stage" "$testing_update"' EXIT
ln -s "$src/data" "$work/data"

# One record per line: "C<TAB>command" or "O<TAB>output line".
examples=$(awk '
  /^     *\$ / { indent = index($0, "$") - 1; print "C\t" substr($0, indent + 3); inblock = 1; next }
  inblock && substr($0, 1, indent) ~ /^ +$/ && length($0) > indent { print "O\t" substr($0, indent + 1); next }
  { inblock = 0 }' "$doc")
[ -n "$examples" ] || { echo "no examples in $doc"; exit 1; }

failures=0 count=0 left_out=0
command="" expected=""
without=${WHEREABOUTS_EXAMPLES_WITHOUT:-}
run() {
  [ -n "$command" ] || return 0
  if [ -n "$without" ] && [[ $command == *"$without"* ]]; then
    left_out=$((left_out + 1))
    return 0
  fi
  count=$((count + 1))
  local got
  if [[ $command == *PREFIX/* ]]; then
    if [ -z "$prefix" ]; then
      # Under DESTDIR: a PostgreSQL extension that the build installs (into
      # the server's folders) lands there too.
      prefix=$work.stage/prefix
      [ -n "$build" ] && DESTDIR=$work.stage cmake --install "$build" --prefix /prefix >/dev/null ||
        { echo "FAIL: no installed tree for PREFIX"; exit 1; }
    fi
    got=$(cd "$work" && PATH="$bin:$PATH" env -u LD_LIBRARY_PATH bash -c "${command//PREFIX\//$prefix/}" 2>&1)
  else
    got=$(cd "$work" && PATH="$bin:$PATH" bash -c "${command//"$update"/$testing_update}" 2>&1)
  fi
  if [ "$got" != "$expected" ]; then
    failures=$((failures + 1))
    printf 'FAIL: $ %s\n--- the document shows:\n%s\n--- printed:\n%s\n\n' "$command" "$expected" "$got"
  fi
}
while IFS= read -r line; do
  kind=${line%%$'\t'*} text=${line#*$'\t'}
  if [ "$kind" = C ]; then
    run
    command=$text expected=""
  else
    expected=${expected:+$expected$'\n'}$text
  fi
done <<<"$examples"
run
echo "$doc: $count example(s), $failures failed${without:+, $left_out left out (no $without in this build)}"
[ "$failures" -eq 0 ]
