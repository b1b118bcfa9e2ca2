#!/usr/bin/env bash
# The PostgreSQL extension as a server loads it. Installs the build tree
# into a temporary prefix given at install time (the extension's files,
# the "postgresql" component, under a temporary DESTDIR that stands for the
# server's folders), starts a server of its own on it, and checks through
# psql that whereabouts() and whereabouts_details() give the installed
# command's answers for 200,000 numbers, also from parallel workers, and
# that hostile texts come back clean. Then a second build tree of another
# prefix installs its module over the first, which still loads (it carries
# what it needs) and answers from the second prefix's data, and the
# settings whereabouts.data_folder and whereabouts.update_folder name the
# folders that new sessions answer from; without a data set the functions
# raise an error. Nothing but a system user of its own (made once, when run
# as root) is left outside the temporary folder.
#
# The server finds its files relative to its executable: a copy of the
# postgres program at DESTDIR/$(pg_config --bindir) reads its share and
# module folders from DESTDIR, where the install put the extension beside
# links to the real server's files. The data folder is made by initdb as an
# unprivileged user (run as root, a system user of the test's own, made when
# missing), the server listens on a Unix socket in the temporary folder only
# (no TCP), and it is stopped at the end, on failure too.
#
#   server_test.sh BUILD_DIR SOURCE_DIR PG_CONFIG PYTHON3
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) pg_config=$3 python=$4
count_each=100000  # plain and written numbers each

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
data=$work/pgdata sock=$work/sock
pgbin=$("$pg_config" --bindir)
started=""
if [ "$(id -u)" -eq 0 ]; then
  user=whereabouts-test
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$user" || id "$user" >/dev/null  # or made meanwhile
  fi
  # From the temporary folder: the build tree may lie where that user cannot
  # go, and psql would say so on every call.
  as_user() { (cd "$work" && setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"); }
else
  user=$(id -un)
  as_user() { "$@"; }
fi
chown "$user" "$work"  # the server's user writes its data, logs and copies here

user_processes() { find /proc -mindepth 1 -maxdepth 1 -user "$user" -name '[0-9]*' 2>/dev/null | head -n 1; }
cleanup() {
  if [ -n "$started" ]; then
    as_user "$pgbin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 ||
      as_user "$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  # The shared region of the test's own user goes with its last process;
  # the flag and lock files stay by design, and are removed here unless a
  # run of this test in another tree still has processes of that user.
  if [ "$(id -u)" -eq 0 ] && [ "$user" = whereabouts-test ]; then
    for _ in $(seq 50); do [ -z "$(user_processes)" ] && break; sleep 0.1; done
  fi
  if [ "$(id -u)" -eq 0 ] && [ "$user" = whereabouts-test ] && [ -z "$(user_processes)" ]; then
    find /dev/shm -maxdepth 1 -user "$user" -name 'Whereabouts*' -delete 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The installed tree, with the extension; the prefix given at install time.
stage=$work/stage prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --component postgresql >/dev/null
command=$prefix/bin/whereabouts
[ -x "$command" ] || fail "no installed command at $command"
extension_dir=$(sed -n 's/^WHEREABOUTS_PG_EXTENSION_DIR:PATH=//p' "$build/CMakeCache.txt")
module_dir=$(sed -n 's/^WHEREABOUTS_PG_MODULE_DIR:PATH=//p' "$build/CMakeCache.txt")
[ "$extension_dir" = "$("$pg_config" --sharedir)/extension" ] || fail "extension folder $extension_dir is not the server's"
[ "$module_dir" = "$("$pg_config" --pkglibdir)" ] || fail "module folder $module_dir is not the server's"
[ -f "$stage$extension_dir/whereabouts.control" ] || fail "no control file under DESTDIR$extension_dir"
[ -f "$stage$module_dir/whereabouts.so" ] || fail "no module under DESTDIR$module_dir"
# The module needs nothing but libc (and the server, whose symbols it uses).
for needed in $(readelf -d "$stage$module_dir/whereabouts.so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  case $needed in libc.so.6|ld-linux*.so.*) ;; *) fail "the module needs $needed" ;; esac
done
! readelf -d "$stage$module_dir/whereabouts.so" | grep -Eq 'RPATH|RUNPATH' || fail "the module has a run path"

# A server whose share and module folders are those under DESTDIR.
link_missing() {  # the entries of folder $1 not yet in folder $2, as links
  mkdir -p "$2"
  for entry in "$1"/*; do
    [ -e "$2/${entry##*/}" ] || ln -s "$entry" "$2/${entry##*/}"
  done
}
mkdir -p "$stage$pgbin"
cp "$pgbin/postgres" "$stage$pgbin/postgres"
link_missing "$("$pg_config" --sharedir)" "$stage$("$pg_config" --sharedir)"
link_missing "$("$pg_config" --sharedir)/extension" "$stage$extension_dir"
link_missing "$("$pg_config" --pkglibdir)" "$stage$module_dir"

as_user mkdir "$data" "$sock"
as_user "$pgbin/initdb" -D "$data" --auth=trust --no-sync --no-instructions \
  --encoding=UTF8 --locale=C >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; fail "initdb"; }
cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$sock'
fsync = off
max_worker_processes = 8
max_parallel_workers = 8
EOF
started=yes
as_user "$pgbin/pg_ctl" -D "$data" -p "$stage$pgbin/postgres" -l "$work/server.log" -w start >/dev/null ||
  { cat "$work/server.log"; fail "the server did not start"; }

export PGCLIENTENCODING=UTF8
sql() {  # sql DATABASE: runs standard input, prints unaligned rows
  as_user "$pgbin/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$sock" -d "$1" -f - 2>&1
}
expect() {  # expect WHAT EXPECTED GOT
  [ "$2" = "$3" ] || fail "$1
--- expected:
$2
--- got:
$3"
}

echo "CREATE EXTENSION whereabouts;" | sql postgres >/dev/null || fail "CREATE EXTENSION"

# The functions are declared as parallel workers may run them.
got=$(sql postgres <<'EOF'
SELECT proname, provolatile, proparallel, proisstrict, prorettype::regtype
  FROM pg_proc WHERE proname LIKE 'whereabouts%' ORDER BY proname;
EOF
)
expect "function declarations" "whereabouts|s|s|t|text
whereabouts|s|s|t|text
whereabouts_data_set|s|s|t|text
whereabouts_details|s|s|t|jsonb" "$got"

# 200,000 numbers, half of them written as people do, against the command.
"$python" "$source/tests/command/make_number_mix.py" "$source/data" $count_each >"$work/numbers.txt"
"$python" "$source/tests/command/make_number_mix.py" "$source/data" $count_each --written >>"$work/numbers.txt"
! grep -q '\\' "$work/numbers.txt" || fail "numbers with a backslash do not load as they are"
as_user "$command" <"$work/numbers.txt" >"$work/expected.tsv" || [ $? -eq 1 ] || fail "the command failed"
as_user "$command" --json <"$work/numbers.txt" >"$work/expected.json" || [ $? -eq 1 ] || fail "the command --json failed"
as_user "$command" --lang en <"$work/numbers.txt" >"$work/expected-en.tsv" || [ $? -eq 1 ] || fail "the command --lang en failed"
[ "$(wc -l <"$work/expected.tsv")" -eq $((2 * count_each)) ] || fail "the command answered $(wc -l <"$work/expected.tsv") lines"
chmod 644 "$work"/*.txt "$work"/*.tsv "$work"/*.json
sql postgres >/dev/null <<EOF || fail "loading the numbers"
CREATE TABLE calls (n bigserial PRIMARY KEY, number text);
\\copy calls (number) FROM '$work/numbers.txt'
CREATE TABLE expected (n bigserial PRIMARY KEY, details jsonb);
\\copy expected (details) FROM '$work/expected.json' WITH (FORMAT csv, QUOTE E'\\x01', DELIMITER E'\\x02')
ANALYZE calls;
\\copy (SELECT number, coalesce(whereabouts(number), '') FROM calls ORDER BY n) TO '$work/got.tsv'
\\copy (SELECT number, coalesce(whereabouts(number, 'en'), '') FROM calls ORDER BY n) TO '$work/got-en.tsv'
EOF
if ! cmp -s "$work/expected.tsv" "$work/got.tsv"; then
  diff "$work/expected.tsv" "$work/got.tsv" | head -n 20 >&2 || true
  fail "whereabouts() differs from the command"
fi
if ! cmp -s "$work/expected-en.tsv" "$work/got-en.tsv"; then
  diff "$work/expected-en.tsv" "$work/got-en.tsv" | head -n 20 >&2 || true
  fail "whereabouts(number, 'en') differs from the command --lang en"
fi
got=$(echo "SELECT whereabouts('13812345678', 'zh'), whereabouts('13812345678', NULL) IS NULL;" | sql postgres)
expect "the language zh, and none" "江苏省，连云港市|t" "$got"
got=$(echo "SELECT whereabouts('13812345678', 'fr');" | sql postgres) && fail "accepted the language fr"
grep -q "the language is 'zh' or 'en'" <<<"$got" || fail "the language fr: $got"
got=$(sql postgres <<'EOF'
SELECT count(*), count(*) FILTER (WHERE whereabouts_details(c.number) IS DISTINCT FROM e.details)
  FROM calls c JOIN expected e USING (n);
EOF
)
if [ "$got" != "$((2 * count_each))|0" ]; then
  sql postgres <<'EOF' >&2
SELECT c.number, whereabouts_details(c.number), e.details FROM calls c JOIN expected e USING (n)
 WHERE whereabouts_details(c.number) IS DISTINCT FROM e.details LIMIT 5;
EOF
  fail "whereabouts_details() differs from the command --json: $got (rows|differing)"
fi

# A filter on whereabouts() runs in parallel workers and counts as the
# command does.
parallel="SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0; SET max_parallel_workers_per_gather = 2;"
query="SELECT count(*) FROM calls WHERE whereabouts(number) LIKE '广东省%'"
plan=$(echo "$parallel EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) $query;" | sql postgres)
grep -q 'Parallel Seq Scan on calls' <<<"$plan" || fail "no Parallel Seq Scan:
$plan"
grep -Eq 'Workers Launched: [1-9]' <<<"$plan" || fail "no parallel worker ran:
$plan"
got=$(echo "$parallel $query;" | sql postgres)
want=$(awk -F'\t' 'index($2, "广东省") == 1' "$work/expected.tsv" | wc -l)
[ "$want" -gt 0 ] || fail "no number of 广东省 in the mix"
expect "parallel count of 广东省" "$want" "$got"

# The answers follow the data set: PostgreSQL keeps STABLE functions out of
# indexes and generated columns.
for statement in "CREATE INDEX ON calls (whereabouts(number))" \
                 "CREATE TABLE g (number text, place text GENERATED ALWAYS AS (whereabouts(number)) STORED)"; do
  got=$(echo "$statement;" | sql postgres) && fail "accepted: $statement"
  grep -Eq "must be marked IMMUTABLE|generation expression is not immutable" <<<"$got" || fail "$statement: $got"
done

# The examples of docs/sql.md print what it shows: its SQL block on
# PostgreSQL, in a database of its own, against the lines that follow "--> ".
awk '/^## PostgreSQL/ { on = 1 } on && /^```sql$/ { block = 1; next } block && /^```$/ { exit } block' \
  "$source/docs/sql.md" >"$work/readme.sql"
[ -s "$work/readme.sql" ] || fail "no SQL block in the PostgreSQL section of docs/sql.md"
chmod 644 "$work/readme.sql"
echo "CREATE DATABASE readme;" | sql postgres >/dev/null
got=$(as_user "$pgbin/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$sock" -d readme -f "$work/readme.sql" 2>&1) ||
  fail "the SQL of docs/sql.md failed: $got"
expect "the SQL of docs/sql.md" "$(sed -n 's/^--> //p' "$work/readme.sql")" "$got"

# Texts no number is written as: NULL, result 2, the server still up.
got=$(sql postgres <<'EOF'
SELECT coalesce(whereabouts(t), 'NULL'), whereabouts_details(t) ->> 'result' FROM (VALUES
  (repeat('1', 10000000)), (repeat('１３８', 100000)), (''), (repeat('+', 5000) || '86'),
  (E'138\u200b12345678'), (repeat('界', 300000)), (E'138\x0112345678')) AS cases(t);
EOF
)
expect "hostile texts" "NULL|2
NULL|2
NULL|2
NULL|2
NULL|2
NULL|2
NULL|2" "$got"

# Other server encodings: the number is read in the database's encoding and
# the answer given in it; bytes that are no UTF-8 (SQL_ASCII) answer clean.
sql postgres >/dev/null <<'EOF' || fail "creating the databases"
CREATE DATABASE gb ENCODING 'EUC_CN' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
CREATE DATABASE bytes ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
EOF
got=$(sql gb <<'EOF'
CREATE EXTENSION whereabouts;
SELECT whereabouts('０７５５－１２３４５６７８'), whereabouts_details('13812345678') ->> 'province',
       whereabouts(repeat('界', 300000)) IS NULL, whereabouts_details(repeat('界', 300000)) ->> 'result';
EOF
)
expect "an EUC_CN database" "广东省，深圳市|江苏省|t|2" "$got"
got=$(PGCLIENTENCODING=SQL_ASCII sql bytes <<'EOF'
CREATE EXTENSION whereabouts;
SELECT coalesce(whereabouts(t), 'NULL'), whereabouts_details(t) ->> 'result' FROM (VALUES
  (E'\xff\xfe13812345678'), (E'138\xe4\xb812345678'), (E'\xc0\xaf'), (E'\xed\xa0\x80'),
  (E'\xff\x01')) AS cases(t);
SELECT whereabouts('13812345678') IS NOT NULL;
EOF
)
expect "invalid UTF-8 in a SQL_ASCII database" "NULL|2
NULL|2
NULL|2
NULL|2
NULL|2
t" "$got"

# What the server answers from, as the installed command's --version says.
got=$(echo "SELECT whereabouts_data_set();" | sql postgres)
expect "whereabouts_data_set()" "$("$command" --version)" "$got"

# A second build tree, of another prefix, installs its module into the same
# server folders. Its prefix's data set lacks the 18x table, so that its
# answers tell it from the first.
second=$work/second
cmake --install "$build" --prefix "$second" >/dev/null
rm "$second/share/whereabouts/TelCodeData/HandSetCode_18.dat"
cmake -S "$source" -B "$work/second-tree" -DCMAKE_INSTALL_PREFIX="$second" -DWHEREABOUTS_BUILD_TESTS=OFF \
  -DWHEREABOUTS_BUILD_BENCH=OFF -DWHEREABOUTS_PG_CONFIG="$pg_config" >"$work/second-tree.log" 2>&1 &&
  cmake --build "$work/second-tree" -j2 --target whereabouts_postgresql >>"$work/second-tree.log" 2>&1 &&
  DESTDIR=$stage cmake --install "$work/second-tree" --component postgresql >>"$work/second-tree.log" ||
  { cat "$work/second-tree.log"; fail "the second build tree"; }
got=$(sql postgres <<'EOF'
SELECT coalesce(whereabouts('18012345678'), 'NULL'), whereabouts('13812345678');
SHOW whereabouts.data_folder;
SELECT whereabouts_data_set();
EOF
)
expect "the second tree's module, with its defaults" "NULL|$("$command" 13812345678 | cut -f 2)
$second/share/whereabouts/TelCodeData/
$("$second/bin/whereabouts" --version)" "$got"

# The settings name the folders of new sessions: the first prefix's data
# with an update folder of a block the data set lacks (that of docs/data.md).
update=$work/update
printf '2312\042\0\0\0广东|深圳|518000|0755\0p]\036\0\010\0\0\0\003q]\036\0\010\0\0\0\003' >"$work/phone.dat"
"$prefix/bin/whereabouts-data" update "$prefix/share/whereabouts/TelCodeData" "$work/phone.dat" "$update" >/dev/null
chmod -R a+rX "$update"
# set_folders DATA UPDATE: ALTER SYSTEM (which knows the settings once the
# module is loaded), then a reload that new sessions see.
set_folders() {
  sql postgres >/dev/null <<EOF || fail "ALTER SYSTEM"
LOAD 'whereabouts';
ALTER SYSTEM SET whereabouts.data_folder = '$1';
ALTER SYSTEM SET whereabouts.update_folder = '$2';
SELECT pg_reload_conf();
EOF
  for _ in $(seq 50); do
    [ "$(echo "SHOW whereabouts.data_folder;" | sql postgres)" = "$1" ] && return
    sleep 0.1
  done
  fail "the server did not take whereabouts.data_folder = '$1'"
}
set_folders "$prefix/share/whereabouts/TelCodeData" "$update"
got=$(echo "SELECT whereabouts('18012345678') IS NOT NULL, whereabouts('19900001234'), whereabouts_data_set();" | sql postgres)
expect "the folders of the settings" "t|广东省，深圳市|$(WHEREABOUTS_DATA_DIR=$prefix/share/whereabouts/TelCodeData \
  WHEREABOUTS_UPDATE_DIR=$update "$command" --version)" "$got"

# Without a data set: an error that names the folders tried, not NULL.
set_folders "$work/nowhere" "$update"
for call in "whereabouts('13812345678')" "whereabouts_details('13812345678')"; do
  got=$(echo "SELECT $call;" | sql postgres) && fail "$call answered without a data set: $got"
  grep -q "ERROR:  whereabouts: no data set could be opened from the base folder $work/nowhere/ (set by the host program, does not exist)" <<<"$got" &&
    grep -q "HINT:  Set whereabouts.data_folder" <<<"$got" || fail "$call without a data set: $got"
done

echo "the PostgreSQL extension answers as the command does"
