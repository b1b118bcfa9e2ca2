"""Rows per second of the Dask recipe (read_csv, map_partitions(enrich),
to_csv) on a cluster of this machine with 1, 2 and 4 workers of one thread,
against linear scaling, beside one `whereabouts --field` process per file
(the same work without an engine, 1, 2 and 4 at a time), and what one
worker's time goes to (CSV reading, enrich, CSV writing, in one process).

usage: dask_scale.py SOURCE_DIR COMMAND [FILES [ROWS_PER_FILE]]

Run with the interpreter of a venv that holds the package (bench/python
does). Prints tab-separated rows: figure, value, unit, notes, goal."""

import csv
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import dask.dataframe as dd
import distributed
import pandas

import whereabouts.pandas

SOURCE = Path(sys.argv[1])
COMMAND = sys.argv[2]
FILES = int(sys.argv[3]) if len(sys.argv) > 3 else 16
ROWS_PER_FILE = int(sys.argv[4]) if len(sys.argv) > 4 else 250_000
WORKERS = (1, 2, 4)
sys.path.insert(0, str(SOURCE / "tests" / "python"))
from local_cluster import running_cluster  # noqa: E402


def row(figure, value, unit, notes="", goal=""):
    print(f"{figure}\t{value}\t{unit}\t{notes}\t{goal}", flush=True)


def write_calls(folder: Path):
    mix = subprocess.run(
        [sys.executable, SOURCE / "tests/command/make_number_mix.py", SOURCE / "data",
         str(FILES * ROWS_PER_FILE // 2)],
        check=True, capture_output=True, text=True, encoding="utf-8").stdout.split("\n")[:-1]
    written = subprocess.run(
        [sys.executable, SOURCE / "tests/command/make_number_mix.py", SOURCE / "data",
         str(FILES * ROWS_PER_FILE - len(mix)), "--written"],
        check=True, capture_output=True, text=True, encoding="utf-8").stdout.split("\n")[:-1]
    numbers = mix + written
    for index in range(FILES):
        with open(folder / f"calls-{index:02}.csv", "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f)
            writer.writerow(["id", "number", "minutes"])
            start = index * ROWS_PER_FILE
            for n, number in enumerate(numbers[start:start + ROWS_PER_FILE], start):
                writer.writerow([n, number, n % 60])


def command_per_file(calls: Path, out: Path, parallel: int) -> float:
    """Seconds for every file through its own command process, parallel at
    a time."""
    files = sorted(calls.glob("calls-*.csv"))
    start = time.perf_counter()
    running = []
    for path in files:
        while len(running) >= parallel:
            running.pop(0).wait()
        with open(path, "rb") as source, open(out / path.name, "wb") as sink:
            running.append(subprocess.Popen([COMMAND, "--field", "2", "--delimiter", ","],
                                            stdin=source, stdout=sink))
    for process in running:
        process.wait()
    return time.perf_counter() - start


def recipe(client, calls: Path, out: Path) -> float:
    start = time.perf_counter()
    frame = dd.read_csv(str(calls / "calls-*.csv"), dtype={"number": str},
                        keep_default_na=False)
    enriched = frame.map_partitions(whereabouts.pandas.enrich, "number")
    futures = client.compute(enriched.to_csv(str(out / "enriched-*.csv"), index=False,
                                             compute=False))
    distributed.wait(futures, timeout=1800)
    client.gather(futures)
    return time.perf_counter() - start


def stages(path: Path, out: Path):
    """One file's time in one process: reading, enriching, writing."""
    start = time.perf_counter()
    frame = pandas.read_csv(path, dtype={"number": str}, keep_default_na=False)
    read = time.perf_counter()
    enriched = whereabouts.pandas.enrich(frame, "number")
    done = time.perf_counter()
    enriched.to_csv(out / "stage.csv", index=False)
    written = time.perf_counter()
    return read - start, done - read, written - done


def main():
    rows = FILES * ROWS_PER_FILE
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        calls = work / "calls"
        calls.mkdir()
        write_calls(calls)
        load = " ".join(Path("/proc/loadavg").read_text().split()[:3])
        row("machine", os.cpu_count(), "cores", f"load average {load}")

        read, enrich, write = stages(calls / "calls-00.csv", work)
        total = read + enrich + write
        for name, seconds in (("read_csv", read), ("enrich", enrich), ("to_csv", write)):
            row(f"one process, {name}", f"{ROWS_PER_FILE / seconds / 1e6:.2f}", "M rows/s",
                f"{100 * seconds / total:.0f}% of a file's time")

        for parallel in WORKERS:
            out = work / f"command-{parallel}"
            out.mkdir()
            seconds = command_per_file(calls, out, parallel)
            row(f"whereabouts --field, a process per file, {parallel} at a time",
                f"{rows / seconds / 1e6:.2f}", "M rows/s", f"{FILES} files, {rows} rows")

        single = None
        for workers in WORKERS:
            cluster = work / f"cluster-{workers}"
            cluster.mkdir()
            out = work / f"dask-{workers}"
            out.mkdir()
            with running_cluster(cluster, workers=workers) as (_, client):
                recipe(client, calls, out)  # warms the workers: imports, first region
                for stale in out.glob("*.csv"):
                    stale.unlink()
                seconds = recipe(client, calls, out)
            rate = rows / seconds
            single = single or rate
            goal = ">= 0.7 at 4 workers" if workers == 4 else ""
            row(f"Dask, {workers} worker(s) of 1 thread", f"{rate / 1e6:.2f}", "M rows/s",
                f"{rate / (single * workers):.2f} of linear", goal)


main()
