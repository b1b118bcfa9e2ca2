#!/usr/bin/env bash
# Runs a command while hold_file.exe holds a file open without sharing for
# the given milliseconds, then waits for the holder to let it go. Exit
# status: the command's.
#   while_file_held.sh LAUNCHER HOLD_FILE FILE MILLISECONDS -- COMMAND...
set -u
run=$1 holder=$2 file=$3 ms=$4
shift 5
held=$(mktemp)
"$run" "$holder" "$file" "$ms" >"$held" 2>&1 &
pid=$!
trap 'wait "$pid"; rm -f "$held"' EXIT
for _ in $(seq 1000); do
  [ -s "$held" ] && break
  sleep 0.01
done
[ -s "$held" ] || { echo "while_file_held.sh: the file was not held"; exit 99; }
"$run" "$@"
