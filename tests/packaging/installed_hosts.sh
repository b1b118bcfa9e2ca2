#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, then builds and runs the
# hosts of the C page (docs/c.md) against the installed library, each from a
# folder of its own outside the source and build trees, with no data beside
# it (the prefix more than 300 bytes long): the C hosts of GetWhereabouts and
# of the details library, found with the CMake package and with pkg-config
# (the page's command lines as written), and the Python ctypes host. Each
# must print what its comment on the page shows, from the data set installed
# with the library. The installed command, run through PATH, finds that
# data set too. The installed README and pages keep their links.
#
#   installed_hosts.sh BUILD_DIR C_PAGE PYTHON3
set -euo pipefail
build=$1 c_page=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A prefix of more than 300 bytes: Linux paths are not cut at the 260 units
# of Windows, so hosts find the installed data set there too.
prefix=$work/prefix
while [ ${#prefix} -lt 300 ]; do prefix=$prefix/a-folder-of-forty-bytes-of-name-0123456; done

fail() { echo "FAIL: $*" >&2; exit 1; }

# The first fenced block of a language on the page that says what it
# prints (and, when given, holds a text).
block() {
  awk -v lang="$1" -v holds="${2:-}" '
    $0 == "```" lang { on = 1; text = ""; next }
    on && $0 == "```" { on = 0; if (text ~ /prints: / && index(text, holds) > 0) { printf "%s", text; exit } next }
    on { text = text $0 "\n" }' "$c_page"
}
# What a block's comments say it prints, a line each.
shown() { sed -n 's/.*prints: \(.*\)$/\1/p' | sed 's/ \*\/$//'; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/share/whereabouts/TelCodeData/AllFileInfo.dat" ] || fail "no installed data set"
for page in whereabouts whereabouts-data; do
  [ -f "$prefix/share/man/man1/$page.1" ] || fail "no installed manual page $page(1)"
done
[ -f "$prefix/share/doc/whereabouts/docs/data-format.md" ] || fail "no installed data-set source format"
# The README and its pages lie as in the source tree, so that its links hold.
"$python" "$(dirname "$0")/../docs/check_document_links.py" "$prefix/share/doc/whereabouts" >/dev/null ||
  fail "the installed documents: $("$python" "$(dirname "$0")/../docs/check_document_links.py" "$prefix/share/doc/whereabouts")"

block c "<whereabouts.h>" >"$work/example.c"
block c "<whereabouts_details.h>" >"$work/details.c"
block python >"$work/host.py"
expected_c=$(shown <"$work/example.c")
expected_details=$(shown <"$work/details.c")
expected_py=$(shown <"$work/host.py")
[ -n "$expected_c" ] && [ -n "$expected_details" ] && [ -n "$expected_py" ] ||
  fail "$c_page: blocks without a 'prints:' comment"
[ -f "$prefix/include/whereabouts_details.h" ] || fail "no installed details header"

# CMake package.
mkdir "$work/cmake-host"
cp "$(dirname "$0")/consumer/CMakeLists.txt" "$work/example.c" "$work/details.c" "$work/cmake-host/"
cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-host/build" >/dev/null
got=$("$work/cmake-host/build/example")
[ "$got" = "$expected_c" ] || fail "CMake consumer printed '$got', $c_page shows '$expected_c'"
got=$("$work/cmake-host/build/details")
[ "$got" = "$expected_details" ] || fail "CMake details consumer printed '$got', $c_page shows '$expected_details'"

# pkg-config, with the page's lines, PREFIX replaced.
mkdir "$work/pc-host"
cp "$work/example.c" "$work/pc-host/"
lines=$(grep -E '^    (export PKG_CONFIG_PATH=|cc .*example\.c|\./example$)' "$c_page" | sed 's/^    //')
[ "$(printf '%s\n' "$lines" | wc -l)" -eq 3 ] || fail "$c_page: build lines not found:
$lines"
got=$(cd "$work/pc-host" && env -u LD_LIBRARY_PATH bash -e -c "${lines//PREFIX/$prefix}")
[ "$got" = "$expected_c" ] || fail "pkg-config consumer printed '$got', $c_page shows '$expected_c'"

# The page sets PKG_CONFIG_PATH once, for both hosts.
mkdir "$work/pc-details"
cp "$work/details.c" "$work/pc-details/"
lines=$(grep -E '^    (export PKG_CONFIG_PATH=|cc .*details\.c|\./details$)' "$c_page" | sed 's/^    //')
[ "$(printf '%s\n' "$lines" | wc -l)" -eq 3 ] || fail "$c_page: details build lines not found:
$lines"
got=$(cd "$work/pc-details" && env -u LD_LIBRARY_PATH bash -e -c "${lines//PREFIX/$prefix}")
[ "$got" = "$expected_details" ] ||
  fail "pkg-config details consumer printed '$got', $c_page shows '$expected_details'"
# The details library needs no libwhereabouts.so: it carries the core.
if readelf -d "$prefix/lib/libwhereabouts_details.so" | grep -q 'NEEDED.*libwhereabouts\.so'; then
  fail "libwhereabouts_details.so needs libwhereabouts.so"
fi

# The installed command, run through PATH from another folder, finds the
# installed data set.
version=$(cd "$work" && env -u LD_LIBRARY_PATH PATH="$prefix/bin:$PATH" whereabouts --version)
case $version in
  *"data set: handset tables"*) ;;
  *) fail "whereabouts --version through PATH says: $version" ;;
esac

# The data tool, run through PATH, checks the folders the library takes
# there, and says where each came from.
status=$(cd "$work" && env -u LD_LIBRARY_PATH PATH="$prefix/bin:$PATH" whereabouts-data check)
grep -qxF "base folder: $prefix/share/whereabouts/TelCodeData (installed with the library)" <<<"$status" &&
  grep -qxF "$prefix/share/whereabouts/TelCodeData: no problems" <<<"$status" ||
  fail "whereabouts-data check through PATH says: $status"
mkdir "$work/update"
status=$(cd "$work" && WHEREABOUTS_UPDATE_DIR=$work/update "$prefix/bin/whereabouts-data" check)
grep -qxF "update folder: $work/update (from WHEREABOUTS_UPDATE_DIR; exists)" <<<"$status" &&
  grep -qxF "$prefix/share/whereabouts/TelCodeData with $work/update: no problems" <<<"$status" ||
  fail "whereabouts-data check with WHEREABOUTS_UPDATE_DIR says: $status"

# Python ctypes host.
mkdir "$work/py-host"
cp "$work/host.py" "$work/py-host/"
got=$(cd "$work/py-host" && LD_LIBRARY_PATH="$prefix/lib" "$python" host.py)
[ "$got" = "$expected_py" ] || fail "Python host printed '$got', $c_page shows '$expected_py'"

echo "installed hosts answer as $c_page shows"
