"""What the tests of the Python package share: the build tree's command,
which the package must agree with, and a mix of numbers to ask both."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]


def command_path() -> str:
    return os.environ["WHEREABOUTS_COMMAND"]


def run_command(numbers, *options):
    """The command's output lines for numbers, given on standard input."""
    completed = subprocess.run(
        [command_path(), *options], input="".join(n + "\n" for n in numbers),
        capture_output=True, text=True, encoding="utf-8")
    assert completed.returncode in (0, 1), completed.stderr
    lines = completed.stdout.split("\n")
    assert lines[-1] == ""
    return lines[:-1]


def command_answers(numbers, raw=False, lang="zh"):
    lines = run_command(numbers, "--lang", lang, *(["--raw"] if raw else []))
    assert len(lines) == len(numbers)
    return [line.split("\t", 1)[1] for line in lines]


def command_json(numbers, raw=False):
    lines = run_command(numbers, "--json", *(["--raw"] if raw else []))
    assert len(lines) == len(numbers)
    return [json.loads(line) for line in lines]


def number_mix(count, written=False):
    """count numbers of every kind drawn from the bundled data set, as the
    command's benchmark makes them (written: as people write them)."""
    completed = subprocess.run(
        [sys.executable, SOURCE / "tests" / "command" / "make_number_mix.py",
         SOURCE / "data", str(count), *(["--written"] if written else [])],
        check=True, capture_output=True, text=True, encoding="utf-8")
    return completed.stdout.split("\n")[:-1]


@pytest.fixture(scope="session")
def mix():
    """Plain and written numbers, and a few no data set answers."""
    return number_mix(20000) + number_mix(20000, written=True)
