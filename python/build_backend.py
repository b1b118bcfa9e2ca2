"""The package's build backend (PEP 517), in the source tree: it builds the
native part with CMake and writes the wheel itself, so that pip installs
the package with any CPython 3.9 or later, offline, with or without
setuptools and wheel.

The wheel holds the Python files of ``whereabouts/`` and, in
``whereabouts/_native/``, the details library and the bundled data set as
``cmake --install`` lays them out (the library finds the data set from its
own folder). It is for this platform and any Python 3: the library is
loaded with ctypes, not as an extension module.

WHEREABOUTS_CMAKE_BUILD_DIR names a CMake build tree of the same source
that is already built: it is installed as it is, and nothing is configured
or built (the tests use their own build tree this way). Otherwise the
source tree around this folder is configured and built in
``build/cmake`` (a Release build without tests and benchmarks), which
needs cmake and a C++ compiler.
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
PACKAGE = "whereabouts"
# What the package takes from the installed tree: the details library (it
# carries the query and opens the data set itself) and the data set.
LIBRARIES = ("libwhereabouts_details.so",)
DATA_SET = Path("share", "whereabouts", "TelCodeData")


def _project():
    """name, version, description and requires-python of pyproject.toml's
    [project] table (plain "key = value" lines: no TOML parser is needed,
    which Python before 3.11 lacks)."""
    text = (HERE / "pyproject.toml").read_text(encoding="utf-8")
    table = re.search(r"^\[project\]\n(.*?)(?=^\[|\Z)", text, re.M | re.S).group(1)
    return dict(re.findall(r'^([a-z-]+) = "([^"]*)"$', table, re.M))


def _fail(message):
    # One line that says what is missing; pip shows it as it is.
    sys.exit(f"whereabouts: {message}")


def _run(command):
    print(" ".join(str(part) for part in command), flush=True)
    try:
        subprocess.run([str(part) for part in command], check=True)
    except FileNotFoundError:
        _fail(f"{command[0]} not found: building the package needs cmake and a C++ compiler "
              "(Debian: cmake g++)")
    except subprocess.CalledProcessError as error:
        _fail(f"{command[0]} failed with status {error.returncode}")


def _built_tree():
    given = os.environ.get("WHEREABOUTS_CMAKE_BUILD_DIR")
    if given:
        return Path(given).resolve()
    if not (SOURCE / "CMakeLists.txt").is_file():
        _fail(f"no Whereabouts source tree around {HERE}")
    tree = HERE / "build" / "cmake"
    _run(["cmake", "-S", SOURCE, "-B", tree, "-DCMAKE_BUILD_TYPE=Release",
          "-DCMAKE_INSTALL_LIBDIR=lib",
          "-DWHEREABOUTS_BUILD_TESTS=OFF", "-DWHEREABOUTS_BUILD_BENCH=OFF"])
    _run(["cmake", "--build", tree, "-j", str(min(os.cpu_count() or 1, 8))])
    return tree


def _soname_file(folder, name):
    """The file a host loads for name (libx.so): libx.so.MAJOR."""
    found = sorted(p for p in folder.glob(name + ".*") if p.name.count(".") == 2)
    if len(found) != 1:
        _fail(f"expected one {name}.MAJOR in {folder}, found {[p.name for p in found]}")
    return found[0]


def _native_files(native):
    """Installs the built tree into a staging prefix and copies the
    libraries and the data set into the folder native, keeping their places
    relative to each other. Returns the libraries' paths relative to it."""
    loaded = []
    with tempfile.TemporaryDirectory() as staging:
        prefix = Path(staging)
        _run(["cmake", "--install", _built_tree(), "--prefix", prefix])
        data = prefix / DATA_SET
        if not (data / "AllFileInfo.dat").is_file():
            _fail(f"the installed tree has no data set in {data}")
        for name in LIBRARIES:
            candidates = list(prefix.rglob(name))
            if len(candidates) != 1:
                _fail(f"expected one {name} in the installed tree, found {candidates}")
            library = _soname_file(candidates[0].parent, name)
            relative = library.relative_to(prefix)
            (native / relative).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(library.resolve(), native / relative)
            loaded.append(relative.as_posix())
        shutil.copytree(data, native / DATA_SET)
    return loaded


def _platform_tag():
    return re.sub(r"[-.]", "_", sysconfig.get_platform())


def _metadata(project):
    readme = (HERE / "README.md").read_text(encoding="utf-8")
    return (f"Metadata-Version: 2.1\nName: {project['name']}\nVersion: {project['version']}\n"
            f"Summary: {project['description']}\nRequires-Python: {project['requires-python']}\n"
            "Provides-Extra: pandas\nRequires-Dist: pandas; extra == \"pandas\"\n"
            f"Description-Content-Type: text/markdown\n\n{readme}")


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}\n"


# ---- The hooks pip calls ------------------------------------------------

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    dist_info = f"{project['name']}-{project['version']}.dist-info"
    tag = f"py3-none-{_platform_tag()}"
    wheel = Path(wheel_directory) / f"{project['name']}-{project['version']}-{tag}.whl"
    with tempfile.TemporaryDirectory() as work:
        native = Path(work) / PACKAGE / "_native"
        native.mkdir(parents=True)
        loaded = _native_files(native)
        # Where the loader finds the libraries, relative to the package.
        (native / "__init__.py").write_text(
            '"""The native libraries and the data set of the package."""\n\n'
            f"LIBRARIES = {tuple(loaded)!r}\n", encoding="utf-8")
        files = [(f"{PACKAGE}/{p.name}", p.read_bytes())
                 for p in sorted((HERE / PACKAGE).iterdir())
                 if p.is_file() and (p.suffix == ".py" or p.name == "py.typed")]
        files += [(p.relative_to(work).as_posix(), p.read_bytes())
                  for p in sorted(native.rglob("*")) if p.is_file()]
        files.append((f"{dist_info}/METADATA", _metadata(project).encode("utf-8")))
        files.append((f"{dist_info}/WHEEL",
                      ("Wheel-Version: 1.0\nGenerator: whereabouts build_backend\n"
                       f"Root-Is-Purelib: false\nTag: {tag}\n").encode("ascii")))
        record = "".join(_record_line(path, data) for path, data in files)
        record += f"{dist_info}/RECORD,,\n"
        with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
            for path, data in files:
                archive.writestr(_entry(path), data)
            archive.writestr(_entry(f"{dist_info}/RECORD"), record)
    return wheel.name


def _entry(path):
    # Libraries keep their execute bits; every file is readable by all.
    entry = zipfile.ZipInfo(path, date_time=(2020, 1, 1, 0, 0, 0))
    mode = 0o755 if path.endswith(tuple(f".so.{n}" for n in range(10))) else 0o644
    entry.external_attr = (0o100000 | mode) << 16
    entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def build_sdist(sdist_directory, config_settings=None):
    _fail("the package is built from its source tree (pip install ./python); there is no sdist")
