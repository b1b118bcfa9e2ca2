#!/usr/bin/env bash
# Installs the Python package into a venv of the build tree, from the
# libraries and the data set of this build (as `pip install ./python` does
# from a build of its own), then runs pytest on the given test files with
# that venv's interpreter, from a folder outside the source tree and with
# no library path.
#
#   run_python_tests.sh install BUILD_DIR SOURCE_DIR PYTHON3 VENV
#   run_python_tests.sh test BUILD_DIR SOURCE_DIR VENV TEST_FILE...
#
# Or, as the README installs it, from a copy of the source tree that pip
# builds itself, and answering with nothing but the venv's interpreter:
#
#   run_python_tests.sh from-source BUILD_DIR SOURCE_DIR PYTHON3 WORK_DIR
#
# Or into a venv that has pip but neither setuptools nor wheel, with pip's
# build isolation and no index, as an interpreter other than Debian's is:
#
#   run_python_tests.sh bare BUILD_DIR SOURCE_DIR PYTHON3 WORK_DIR
set -euo pipefail
step=$1 build=$2 source=$3

# answers_elsewhere VENV WORK WHAT: the venv's interpreter, with nothing but
# itself, in an empty folder, answers as the command does.
answers_elsewhere() {
  got=$(cd "$2/elsewhere" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$1/bin/python" -c \
        'import whereabouts; print(whereabouts.answer("0755-12345678"))')
  if [ "$got" != "广东省，深圳市" ]; then
    echo "the package $3 answered '$got'" >&2
    exit 1
  fi
}

case $step in
install)
  python=$4 venv=$5
  rm -rf "$venv" "$venv.package"
  "$python" -m venv --system-site-packages "$venv"
  # A copy of the package folder, so that installing writes nothing into
  # the source tree.
  mkdir -p "$venv.package"
  tar -C "$source/python" --exclude=./build --exclude='./*.egg-info' -cf - . | tar -C "$venv.package" -xf -
  WHEREABOUTS_CMAKE_BUILD_DIR=$build "$venv/bin/pip" install --quiet --no-index --no-build-isolation "$venv.package"
  ;;
test)
  venv=$4; shift 4
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  (cd "$work" && env -u LD_LIBRARY_PATH WHEREABOUTS_COMMAND="$build/bin/whereabouts" \
     "$venv/bin/python" -m pytest -p no:cacheprovider -q "$@") || status=$?
  if [ "$status" -eq 5 ]; then
    echo "pytest collected no tests from $*" >&2
    exit 1
  fi
  exit "$status"
  ;;
from-source)
  python=$4 work=$5
  rm -rf "$work" && mkdir -p "$work/source" "$work/elsewhere"
  tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./out \
      --exclude=./python/build --exclude='./python/*.egg-info' -cf - . | tar -C "$work/source" -xf -
  "$python" -m venv --system-site-packages "$work/V"
  (cd "$work/source" && env -u WHEREABOUTS_CMAKE_BUILD_DIR \
     "$work/V/bin/pip" install --quiet --no-index ./python)
  answers_elsewhere "$work/V" "$work" "built from source"
  rm -rf "$work"
  ;;
bare)
  python=$4 work=$5
  rm -rf "$work" && mkdir -p "$work/package" "$work/elsewhere"
  tar -C "$source/python" --exclude=./build -cf - . | tar -C "$work/package" -xf -
  "$python" -m venv "$work/V"
  "$work/V/bin/pip" uninstall --quiet --yes setuptools wheel >/dev/null 2>&1 || true
  if "$work/V/bin/python" -c 'import setuptools' 2>/dev/null || "$work/V/bin/python" -c 'import wheel' 2>/dev/null; then
    echo "the bare venv still has setuptools or wheel" >&2
    exit 1
  fi
  WHEREABOUTS_CMAKE_BUILD_DIR=$build "$work/V/bin/pip" install --quiet --no-index "$work/package"
  answers_elsewhere "$work/V" "$work" "built without setuptools"
  rm -rf "$work"
  ;;
esac
