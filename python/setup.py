"""Builds the native part of the package: runs CMake on the source tree
around this folder, installs it into a staging prefix and copies the
libraries and the bundled data set from there into the package, keeping
their places relative to each other (the library finds the data set from
its own folder).

WHEREABOUTS_CMAKE_BUILD_DIR names a CMake build tree of the same source
that is already built: it is installed as it is, and nothing is configured
or built (the tests use their own build tree this way).
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
# What the package takes from the installed tree: the details library (it
# carries the query and opens the data set itself) and the data set.
LIBRARIES = ("libwhereabouts_details.so",)
DATA_SET = Path("share", "whereabouts", "TelCodeData")


def run(command):
    print(" ".join(str(part) for part in command), flush=True)
    try:
        subprocess.run([str(part) for part in command], check=True)
    except FileNotFoundError:
        sys.exit(f"{command[0]} not found: building the package needs cmake and a C++ compiler")


def built_tree():
    given = os.environ.get("WHEREABOUTS_CMAKE_BUILD_DIR")
    if given:
        return Path(given).resolve()
    if not (SOURCE / "CMakeLists.txt").is_file():
        sys.exit(f"no Whereabouts source tree around {HERE}")
    tree = HERE / "build" / "cmake"
    run(["cmake", "-S", SOURCE, "-B", tree, "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_INSTALL_LIBDIR=lib",
         "-DWHEREABOUTS_BUILD_TESTS=OFF", "-DWHEREABOUTS_BUILD_BENCH=OFF"])
    run(["cmake", "--build", tree, "-j", str(min(os.cpu_count() or 1, 8))])
    return tree


def soname_file(folder, name):
    """The file a host loads for name (libx.so): libx.so.MAJOR."""
    found = sorted(p for p in folder.glob(name + ".*") if p.name.count(".") == 2)
    if len(found) != 1:
        sys.exit(f"expected one {name}.MAJOR in {folder}, found {[p.name for p in found]}")
    return found[0]


class BuildNative(build_py):
    def run(self):
        super().run()
        native = Path(self.build_lib, "whereabouts", "_native")
        shutil.rmtree(native, ignore_errors=True)
        with tempfile.TemporaryDirectory() as staging:
            prefix = Path(staging)
            run(["cmake", "--install", built_tree(), "--prefix", prefix])
            data = prefix / DATA_SET
            if not (data / "AllFileInfo.dat").is_file():
                sys.exit(f"the installed tree has no data set in {data}")
            loaded = []
            for name in LIBRARIES:
                candidates = [p for p in prefix.rglob(name)]
                if len(candidates) != 1:
                    sys.exit(f"expected one {name} in the installed tree, found {candidates}")
                library = soname_file(candidates[0].parent, name)
                relative = library.relative_to(prefix)
                (native / relative).parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(library.resolve(), native / relative)
                loaded.append(relative.as_posix())
            shutil.copytree(data, native / DATA_SET)
        # Where the loader finds the libraries, relative to the package.
        (native / "__init__.py").write_text(
            '"""The native libraries and the data set of the package."""\n\n'
            f"LIBRARIES = {tuple(loaded)!r}\n")


class NativeDistribution(Distribution):
    # The package holds native code: its wheel is for this platform only.
    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildNative}, distclass=NativeDistribution)
