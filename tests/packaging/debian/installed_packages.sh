#!/bin/sh
# Runs where the Debian packages are installed (a root of the test's own,
# or the machine): the command, the Python package of Debian's python3, the
# SQLite extension (loaded by python3's sqlite3) and the PostgreSQL
# extension, on a server of its own started as the user given, answer
# 13812345678; the development files and the documents are there.
#
#   installed_packages.sh SERVER_USER WORK_DIR
set -eu
user=$1 work=$2
export LANG=C.UTF-8 PGCLIENTENCODING=UTF8
want="江苏省，连云港市"
fail() { echo "FAIL: $*" >&2; exit 1; }

got=$(/usr/bin/whereabouts 13812345678)
[ "$got" = "13812345678	$want" ] || fail "whereabouts 13812345678 printed '$got'"
/usr/bin/whereabouts-data check >/dev/null || fail "whereabouts-data check of the installed data set"
got=$(/usr/bin/python3 -c 'import whereabouts; print(whereabouts.answer("13812345678"))')
[ "$got" = "$want" ] || fail "python3 answered '$got'"
extension=$(ls /usr/lib/*/whereabouts/whereabouts_sqlite.so)
got=$(/usr/bin/python3 -c '
import sqlite3, sys
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(sys.argv[1][:-3])
print(db.execute("SELECT whereabouts(?)", ("13812345678",)).fetchone()[0])' "$extension")
[ "$got" = "$want" ] || fail "the SQLite extension answered '$got'"
for file in /usr/include/whereabouts.h /usr/include/whereabouts_details.h; do
  [ -f "$file" ] || fail "no $file"
done
ls /usr/lib/*/pkgconfig/whereabouts.pc /usr/lib/*/cmake/Whereabouts/WhereaboutsConfig.cmake >/dev/null ||
  fail "no pkg-config or CMake files"
man -w whereabouts >/dev/null 2>&1 || [ -f /usr/share/man/man1/whereabouts.1.gz ] || fail "no manual page"
# The README and its pages, uncompressed, as its links name them.
for file in README.md docs/c.md docs/operations.md docs/data-format.md; do
  [ -f "/usr/share/doc/whereabouts/$file" ] || fail "no /usr/share/doc/whereabouts/$file"
done

# A server of its own, on a socket in the work folder only.
pgbin=/usr/lib/postgresql/15/bin
mkdir -p "$work/pg"
chown "$user" "$work/pg"
as_user() { setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups -- "$@"; }
as_user "$pgbin/initdb" -D "$work/pg/data" --auth=trust --no-sync --no-instructions --encoding=UTF8 \
  --locale=C.UTF-8 >"$work/pg/initdb.log" 2>&1 || { cat "$work/pg/initdb.log"; fail "initdb"; }
as_user "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
  -o "-c listen_addresses= -c unix_socket_directories=$work/pg" start >/dev/null ||
  { cat "$work/pg/server.log"; fail "the server did not start"; }
got=$(as_user "$pgbin/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$work/pg" -d postgres \
      -c "CREATE EXTENSION whereabouts" -c "SELECT whereabouts('13812345678')" 2>&1) || true
as_user "$pgbin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null
[ "$got" = "$want" ] || fail "CREATE EXTENSION whereabouts and whereabouts(): $got"
echo "the installed packages answer"
