#!/usr/bin/env bash
# Runs a command while another program holds the library: HOLDER, a
# whereabouts.exe that reads numbers from its input, first answers one
# number (so it has loaded the DLL and holds its region), then waits for
# more input until the command has ended. Exit status: the command's.
#   while_held.sh LAUNCHER HOLDER -- COMMAND...
set -u
run=$1 holder=$2
shift 3
dir=$(mktemp -d)
mkfifo "$dir/in"
"$run" "$holder" <"$dir/in" >"$dir/answered" 2>&1 &
pid=$!
exec 3>"$dir/in"
trap 'exec 3>&-; wait "$pid"; rm -rf "$dir"' EXIT
echo 13812345678 >&3
for _ in $(seq 1000); do
  [ -s "$dir/answered" ] && break
  sleep 0.01
done
[ -s "$dir/answered" ] || { echo "while_held.sh: the holder did not answer"; exit 99; }
"$run" "$@"
