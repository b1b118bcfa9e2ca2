"""The Dask recipe of the README on a real cluster that the test starts
and stops itself: one scheduler and two workers, listening on 127.0.0.1
only. 2,000,000 call records in 8 CSV files come back enriched with
exactly the command's answers, and both workers did work."""

import csv
import os
import re
from pathlib import Path

import pytest

pandas = pytest.importorskip("pandas")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import whereabouts.pandas  # noqa: E402
from conftest import SOURCE, command_answers, number_mix  # noqa: E402
from local_cluster import listening_addresses, running_cluster  # noqa: E402

FILES = 8
ROWS = int(os.environ.get("WHEREABOUTS_DASK_ROWS", 2_000_000))
# The cluster is stopped after this long, whatever the test is doing.
RUN_SECONDS = 600


@pytest.fixture
def cluster(tmp_path):
    folder = tmp_path / "cluster"
    folder.mkdir()
    with running_cluster(folder, workers=2, limit_seconds=RUN_SECONDS) as started:
        yield started
        print(started[0].logs())  # shown when the test failed


def mapped_regions(pid):
    """The shared regions of tables process pid maps: (device, inode, path)."""
    regions = set()
    for line in Path(f"/proc/{pid}/maps").read_text().splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[5].startswith("/dev/shm/WhereaboutsMapData"):
            regions.add((fields[3], fields[4], fields[5]))
    return regions


def readme_recipe():
    """The README's Python block of the Dask recipe."""
    text = (SOURCE / "README.md").read_text(encoding="utf-8")
    blocks = [b for b in re.findall(r"^```python\n(.*?)^```$", text, re.S | re.M)
              if "map_partitions" in b]
    assert len(blocks) == 1, "one Dask recipe in the README"
    return blocks[0]


def write_calls(folder: Path):
    """FILES CSV files of ROWS call records (id, number, minutes); the
    numbers plain and written as people write them."""
    numbers = number_mix(ROWS // 2) + number_mix(ROWS - ROWS // 2, written=True)
    per_file = -(-ROWS // FILES)
    for index in range(FILES):
        with open(folder / f"calls-{index}.csv", "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f)
            writer.writerow(["id", "number", "minutes"])
            start = index * per_file
            for row, number in enumerate(numbers[start:start + per_file], start):
                writer.writerow([row, number, row % 60])
    return numbers


def test_a_cluster_enriches_files_as_the_command(tmp_path, cluster):
    running, client = cluster
    for process in running.processes:
        for address, port in listening_addresses(process.pid):
            assert address in ("0100007F", "00000000000000000000000001000000"), \
                (process.args, address, port)

    calls = tmp_path / "calls"
    calls.mkdir()
    numbers = write_calls(calls)
    expected = command_answers(numbers)

    # The README's recipe, with this cluster's address and these folders.
    recipe = readme_recipe()
    for shown, here in (("tcp://scheduler.example:8786", client.scheduler.address),
                        ("calls/*.csv", str(calls / "*.csv")),
                        ("enriched/part-*.csv", str(tmp_path / "enriched-*.csv"))):
        assert f'"{shown}"' in recipe, shown
        recipe = recipe.replace(f'"{shown}"', repr(here))
    with distributed.get_task_stream(client) as tasks:
        exec(compile(recipe, "README.md", "exec"), {})

    # Dask may fuse reading, enriching and writing into one task.
    workers = {task["worker"] for task in tasks.data}
    assert len(workers) == 2, tasks.data[:5]
    assert all(client.run(whereabouts.has_data_set).values())
    # Both worker processes map the same shared region, no copy of their own.
    regions = [mapped_regions(process.pid) for process in running.processes[1:]]
    assert len(regions) == 2 and regions[0] and regions[0] == regions[1], regions

    out = pandas.concat(pandas.read_csv(path, dtype={"number": str, "answer": str},
                                        keep_default_na=False)
                        for path in sorted(tmp_path.glob("enriched-*.csv")))
    assert len(out) == ROWS
    out = out.sort_values("id")
    assert out["id"].tolist() == list(range(ROWS))
    assert out["number"].tolist() == numbers
    assert out["answer"].tolist() == expected
