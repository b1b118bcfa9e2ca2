#!/usr/bin/env bash
# The SQLite extension as installed: Debian's sqlite3 loads it by the path
# docs/sql.md gives (PREFIX/lib/whereabouts_sqlite: the library folder), from
# a folder with no data set beside it, and its answers and JSON objects are
# those of the installed command, for 20,000 numbers and for texts no number
# is written as (a NUL inside, bytes that are no UTF-8, very long texts).
#
#   sqlite_test.sh BUILD_DIR SOURCE_DIR SQLITE3 PYTHON3
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) sqlite3=$3 python=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under DESTDIR, so that a PostgreSQL extension that the build installs
# (into the server's folders) lands there too.
prefix=$work/stage/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect WHAT EXPECTED GOT
  [ "$2" = "$3" ] || fail "$1
--- expected:
$2
--- got:
$3"
}

DESTDIR=$work/stage cmake --install "$build" --prefix /prefix >/dev/null
libdir=$prefix/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[ -f "$libdir/whereabouts_sqlite.so" ] || fail "no $libdir/whereabouts_sqlite.so"
command=$prefix/bin/whereabouts
cd "$work"
sql() {  # runs standard input in sqlite3 with the extension loaded
  { echo ".load $libdir/whereabouts_sqlite"; cat; } |
    "$sqlite3" -batch -bail -noheader -list -separator $'\t' calls.db
}
answers() {  # the command's answers, second column; exit status 1 is "some unanswered"
  "$command" "$@" | cut -f 2- || [ "${PIPESTATUS[0]}" -eq 1 ]
}

# 20,000 numbers, half of them written as people do.
"$python" "$source/tests/command/make_number_mix.py" "$source/data" 10000 >numbers.txt
"$python" "$source/tests/command/make_number_mix.py" "$source/data" 10000 --written >>numbers.txt
"$python" -c 'import json, sys; json.dump(open(sys.argv[1], encoding="utf-8").read().split("\n")[:-1], sys.stdout)' \
  numbers.txt >numbers.json
"$command" <numbers.txt >expected.tsv || [ $? -eq 1 ] || fail "the command failed"
"$command" --json <numbers.txt >expected.json || [ $? -eq 1 ] || fail "the command --json failed"
[ "$(wc -l <expected.tsv)" -eq 20000 ] || fail "the command answered $(wc -l <expected.tsv) lines"
sql >got.tsv <<'EOF'
CREATE TABLE calls (number TEXT);
INSERT INTO calls SELECT value FROM json_each(readfile('numbers.json'));
SELECT number, coalesce(whereabouts(number), '') FROM calls ORDER BY rowid;
EOF
cmp -s expected.tsv got.tsv || { diff expected.tsv got.tsv | head -n 20 >&2 || true; fail "whereabouts() differs from the command"; }
echo "SELECT whereabouts_details(number) FROM calls ORDER BY rowid;" | sql >got.json
cmp -s expected.json got.json || { diff expected.json got.json | head -n 20 >&2 || true; fail "whereabouts_details() differs from the command --json"; }
"$command" --lang en <numbers.txt >expected-en.tsv || [ $? -eq 1 ] || fail "the command --lang en failed"
echo "SELECT number, coalesce(whereabouts(number, 'en'), '') FROM calls ORDER BY rowid;" | sql >got-en.tsv
cmp -s expected-en.tsv got-en.tsv ||
  { diff expected-en.tsv got-en.tsv | head -n 20 >&2 || true; fail "whereabouts(number, 'en') differs from the command --lang en"; }
got=$(echo "SELECT whereabouts('13812345678', 'zh'), whereabouts('13812345678', NULL) IS NULL;" | sql)
expect "the language zh, and none" "江苏省，连云港市	1" "$got"
got=$(echo "SELECT whereabouts('13812345678', 'fr');" | sql 2>&1) && fail "accepted the language fr"
grep -q "the language is 'zh' or 'en'" <<<"$got" || fail "the language fr: $got"

# Values that are not plain text, and the JSON object as JSON to SQLite.
got=$(sql <<'EOF'
SELECT whereabouts(13812345678), whereabouts(NULL) IS NULL, whereabouts('') IS NULL,
       whereabouts('19900051234') IS NULL, whereabouts_details(NULL) IS NULL;
SELECT whereabouts(-13812345678) IS NULL, whereabouts(13812345678.0) IS NULL,
       whereabouts_details(-13812345678) IS NULL, whereabouts_details(13812345678.0) IS NULL;
SELECT json_extract(whereabouts_details('0755-12345678'), '$.cities[0]'),
       json_object('d', whereabouts_details('+12125551234')) ->> '$.d.kind';
EOF
)
expect "values and JSON" "江苏省，连云港市	1	1	1	1
1	1	1	1
深圳市	international" "$got"

# The answers follow the data set: SQLite keeps them out of indexes and
# generated columns.
for statement in "CREATE INDEX calls_place ON calls (whereabouts(number))" \
                 "CREATE TABLE g (number TEXT, place TEXT GENERATED ALWAYS AS (whereabouts(number)))"; do
  got=$(echo "$statement;" | sql 2>&1) && fail "accepted: $statement"
  grep -q "non-deterministic functions prohibited" <<<"$got" || fail "$statement: $got"
done

# Hostile texts: each case's bytes as a file, read as text by SQLite and as
# a line by the command; both must give the same answer and JSON object.
printf '138\00012345678' >case1
printf '\377\37613812345678' >case2
printf '138\344\27012345678' >case3
printf '\355\240\200' >case4
head -c 100000 /dev/zero | tr '\0' '1' >case5
printf '13812345678' >case7
cases="case1 case2 case3 case4 case5 case7"
expected="" got=""
for c in $cases; do
  expected+=$(answers <"$c")$'\t'$("$command" --json <"$c" || true)$'\n'
  got+=$(echo "SELECT coalesce(whereabouts(t), ''), whereabouts_details(t) FROM (SELECT CAST(readfile('$c') AS TEXT) AS t);" | sql)$'\n'
done
expect "hostile texts against the command" "$expected" "$got"
# A long text of wide characters: shown cut short, at a character.
for _ in $(seq 50000); do printf '１３８'; done >case6
got=$(echo "SELECT whereabouts(t) IS NULL, whereabouts_details(t) ->> 'result', whereabouts_details(t) ->> 'number' GLOB '１３８１３８*[１３８]...'
  FROM (SELECT CAST(readfile('case6') AS TEXT) AS t);" | sql)
expect "a long text of wide characters" "1	2	1" "$got"
# A megabyte of random bytes: NULL or an answer, and valid JSON.
got=$(sql <<'EOF'
SELECT typeof(whereabouts(t)) IN ('null', 'text'), json_valid(whereabouts_details(t))
  FROM (SELECT CAST(randomblob(1000000) AS TEXT) AS t FROM generate_series(1, 20));
EOF
)
expect "random bytes" "$(printf '1\t1\n%.0s' $(seq 20))" "$got"

# Without a data set: an error that names the folders tried, not NULL.
got=$(echo "SELECT whereabouts('13812345678');" | WHEREABOUTS_DATA_DIR=$work/nowhere sql 2>&1) &&
  fail "answered without a data set: $got"
grep -q "no data set could be opened from the base folder $work/nowhere/ (from WHEREABOUTS_DATA_DIR, does not exist)" \
  <<<"$got" || fail "without a data set, whereabouts(): $got"
got=$(echo "SELECT whereabouts_details('13812345678');" | WHEREABOUTS_DATA_DIR=$work/nowhere sql 2>&1) &&
  fail "answered without a data set: $got"
grep -q "no data set could be opened" <<<"$got" || fail "without a data set, whereabouts_details(): $got"

echo "the SQLite extension answers as the command does"
