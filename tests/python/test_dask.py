"""The Dask recipe of docs/at-scale.md on a real cluster that the test
starts and stops itself with the page's commands as written, but for the
addresses and ports: one scheduler and two workers, on loopback addresses
of their own, which listen on nothing else. 2,000,000 call records in 8
CSV files, with notes that hold line breaks, come back enriched with
exactly the command's answers, and both workers did work."""

import csv
import os
import re
import shlex
from pathlib import Path

import pytest

pandas = pytest.importorskip("pandas")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import whereabouts.pandas  # noqa: E402
from conftest import SOURCE, command_answers, number_mix  # noqa: E402
from local_cluster import (START_SECONDS, Cluster, free_port, listening_addresses,  # noqa: E402
                           session_processes)

FILES = 8
ROWS = int(os.environ.get("WHEREABOUTS_DASK_ROWS", 2_000_000))
# The cluster is stopped after this long, whatever the test is doing.
RUN_SECONDS = 600
PAGE = SOURCE / "docs" / "at-scale.md"
# The page's machines, and the loopback addresses that stand for them.
SCHEDULER_HOST, SCHEDULER_HERE = "10.0.0.1", "127.0.0.1"
WORKER_HOST, WORKER_HERE = "10.0.0.2", ("127.0.0.2", "127.0.0.3")


def readme_commands():
    """The page's scheduler and worker commands: (module, arguments)."""
    text = PAGE.read_text(encoding="utf-8")
    found = {}
    for line in re.findall(r"^    V/bin/python -m (distributed\.cli\.dask_\w+ .*)$", text, re.M):
        module, *arguments = shlex.split(line)
        found[module] = arguments
    assert sorted(found) == ["distributed.cli.dask_scheduler", "distributed.cli.dask_worker"], found
    return found


def here(arguments, replacements):
    """The arguments with this machine's addresses and ports."""
    replaced = []
    for argument in arguments:
        for shown, used in replacements.items():
            argument = argument.replace(shown, used)
        replaced.append(argument)
    return replaced


@pytest.fixture
def cluster(tmp_path):
    folder = tmp_path / "cluster"
    folder.mkdir()
    commands = readme_commands()
    port, dashboard = free_port(SCHEDULER_HERE), free_port(SCHEDULER_HERE)
    running = Cluster(folder)
    try:
        running.start("scheduler", "distributed.cli.dask_scheduler",
                      *here(commands["distributed.cli.dask_scheduler"],
                            {SCHEDULER_HOST: SCHEDULER_HERE, "8786": str(port), "8787": str(dashboard)}))
        for number, worker_here in enumerate(WORKER_HERE, 1):
            running.start(f"worker-{number}", "distributed.cli.dask_worker",
                          *here(commands["distributed.cli.dask_worker"],
                                {SCHEDULER_HOST: SCHEDULER_HERE, WORKER_HOST: worker_here,
                                 "8786": str(port)}))
        client = distributed.Client(f"tcp://{SCHEDULER_HERE}:{port}", timeout=START_SECONDS)
        try:
            client.wait_for_workers(len(WORKER_HERE), timeout=START_SECONDS)
            yield running, client
            print(running.logs())  # shown when the test failed
        finally:
            client.close()
    finally:
        running.stop()


def mapped_regions(pid):
    """The shared regions of tables process pid maps: (device, inode, path)."""
    regions = set()
    for line in Path(f"/proc/{pid}/maps").read_text().splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[5].startswith("/dev/shm/WhereaboutsMapData"):
            regions.add((fields[3], fields[4], fields[5]))
    return regions


def readme_recipe():
    """The page's Python block of the Dask recipe."""
    text = PAGE.read_text(encoding="utf-8")
    blocks = [b for b in re.findall(r"^```python\n(.*?)^```$", text, re.S | re.M)
              if "map_partitions" in b]
    assert len(blocks) == 1, "one Dask recipe in docs/at-scale.md"
    return blocks[0]


def write_calls(folder: Path):
    """FILES CSV files of ROWS call records (id, number, note, minutes); the
    numbers plain and written as people write them, the notes quoted, with
    line breaks and commas: a byte-range block that began inside one would
    split a record."""
    numbers = number_mix(ROWS // 2) + number_mix(ROWS - ROWS // 2, written=True)
    per_file = -(-ROWS // FILES)
    for index in range(FILES):
        with open(folder / f"calls-{index}.csv", "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f)
            writer.writerow(["id", "number", "note", "minutes"])
            start = index * per_file
            for row, number in enumerate(numbers[start:start + per_file], start):
                writer.writerow([row, number, f"call {row}\nid,{row}\n", row % 60])
    return numbers


def test_a_cluster_enriches_files_as_the_command(tmp_path, cluster):
    running, client = cluster
    # Every process of every command listens on its own address alone.
    for process, host in zip(running.processes, (SCHEDULER_HERE, *WORKER_HERE)):
        wanted = "".join(f"{int(b):02X}" for b in reversed(host.split(".")))
        listening = [found for pid in session_processes(process.pid) for found in listening_addresses(pid)]
        assert listening and all(address == wanted for address, _ in listening), (process.args, listening)

    calls = tmp_path / "calls"
    calls.mkdir()
    numbers = write_calls(calls)
    expected = command_answers(numbers)

    # The page's recipe, with this cluster's address and these folders.
    recipe = readme_recipe()
    for shown, here in (("tcp://scheduler.example:8786", client.scheduler.address),
                        ("calls/*.csv", str(calls / "*.csv")),
                        ("enriched/part-*.csv", str(tmp_path / "enriched-*.csv"))):
        assert f'"{shown}"' in recipe, shown
        recipe = recipe.replace(f'"{shown}"', repr(here))
    with distributed.get_task_stream(client) as tasks:
        exec(compile(recipe, "at-scale.md", "exec"), {})

    # Dask may fuse reading, enriching and writing into one task.
    workers = {task["worker"] for task in tasks.data}
    assert len(workers) == 2, tasks.data[:5]
    assert all(client.run(whereabouts.has_data_set).values())
    # Both worker processes map the same shared region, no copy of their own.
    regions = [set().union(*map(mapped_regions, session_processes(process.pid)))
               for process in running.processes[1:]]
    assert len(regions) == 2 and regions[0] and regions[0] == regions[1], regions

    out = pandas.concat(pandas.read_csv(path, dtype={"number": str, "answer": str},
                                        keep_default_na=False)
                        for path in sorted(tmp_path.glob("enriched-*.csv")))
    assert len(out) == ROWS
    out = out.sort_values("id")
    assert out["id"].tolist() == list(range(ROWS))
    assert out["number"].tolist() == numbers
    assert out["note"].tolist() == [f"call {row}\nid,{row}\n" for row in range(ROWS)]
    assert out["answer"].tolist() == expected


def test_byte_range_blocks_split_quoted_line_breaks_and_one_partition_per_file_does_not(tmp_path):
    # What the page says of blocksize: blocks whose boundaries fall into
    # quoted line breaks give broken records; blocksize=None keeps them.
    path = tmp_path / "calls.csv"
    rows = [[row, "13812345678", f"line one\nline two of {row}"] for row in range(2000)]
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        writer.writerow(["id", "number", "note"])
        writer.writerows(rows)
    options = dict(dtype={"number": str, "note": str}, keep_default_na=False)
    whole = dd.read_csv(str(path), blocksize=None, **options).compute(scheduler="sync")
    assert whole.values.tolist() == rows
    try:
        blocks = dd.read_csv(str(path), blocksize=1000, **options).compute(scheduler="sync")
    except Exception:  # a block that begins inside a quoted field may not parse at all
        return
    assert blocks.values.tolist() != rows
