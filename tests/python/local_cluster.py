"""A Dask cluster on this machine for tests and benchmarks: a scheduler
and workers, each a process of its own session started with this
interpreter, all listening on 127.0.0.1 only, stopped whatever happens."""

import contextlib
import ctypes
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import distributed

START_SECONDS = 60


def listening_addresses(pid):
    """The local addresses of the TCP sockets process pid listens on, as
    (hex address, port) from /proc/net/tcp and tcp6."""
    inodes = set()
    for fd in Path(f"/proc/{pid}/fd").iterdir():
        try:
            target = os.readlink(fd)
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    found = []
    for table in ("tcp", "tcp6"):
        for line in Path(f"/proc/{pid}/net/{table}").read_text().splitlines()[1:]:
            fields = line.split()
            if fields[3] == "0A" and fields[9] in inodes:  # LISTEN
                address, port = fields[1].split(":")
                found.append((address, int(port, 16)))
    return found


def session_processes(session):
    """The pids of the processes of a session (a command and its children)."""
    pids = []
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session:  # the session id, after state, ppid, pgrp
            pids.append(int(stat.parent.name))
    return pids


def free_port(host):
    """A TCP port that nothing listens on at host just now."""
    import socket
    with socket.socket() as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


def _end_with_parent():
    # SIGTERM when the process that started it ends, even by SIGKILL (a
    # test killed on its timeout): no cluster outlives its test.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Cluster:
    """A scheduler and workers started as processes of their own sessions,
    so that stopping them reaches nothing else."""

    def __init__(self, folder: Path):
        self.folder = folder
        self.processes = []
        self.scheduler_file = folder / "scheduler.json"

    def start(self, name, module, *arguments):
        log = open(self.folder / f"{name}.log", "wb")
        process = subprocess.Popen(
            [sys.executable, "-m", module, *arguments], cwd=self.folder,
            stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=_end_with_parent)
        log.close()
        self.processes.append(process)
        return process

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        deadline = time.monotonic() + 20
        for process in self.processes:
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def logs(self):
        return "\n".join(f"--- {p.name}\n{p.read_text(errors='replace')[-3000:]}"
                         for p in sorted(self.folder.glob("*.log")))


@contextlib.contextmanager
def running_cluster(folder: Path, workers: int, threads: int = 1, limit_seconds=None):
    """Starts a scheduler and workers (threads each) with their files in
    folder and yields (cluster, client) once every worker has joined. After
    limit_seconds the cluster is stopped, so that work on it fails."""
    running = Cluster(folder)
    watchdog = threading.Timer(limit_seconds, running.stop) if limit_seconds else None
    try:
        if watchdog:
            watchdog.daemon = True
            watchdog.start()
        running.start("scheduler", "distributed.cli.dask_scheduler",
                      "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                      # Its HTTP server (health, metrics) runs without a dashboard too.
                      "--dashboard-address", "127.0.0.1:0",
                      "--scheduler-file", str(running.scheduler_file))
        deadline = time.monotonic() + START_SECONDS
        while not running.scheduler_file.exists():
            assert time.monotonic() < deadline, "no scheduler\n" + running.logs()
            assert running.processes[0].poll() is None, running.logs()
            time.sleep(0.1)
        for number in range(1, workers + 1):
            running.start(f"worker-{number}", "distributed.cli.dask_worker",
                          "--scheduler-file", str(running.scheduler_file),
                          "--host", "127.0.0.1", "--no-dashboard", "--no-nanny",
                          "--dashboard-address", "127.0.0.1:0",
                          "--nthreads", str(threads), "--name", f"worker-{number}",
                          "--local-directory", str(folder / f"worker-{number}"),
                          "--death-timeout", str(START_SECONDS))
        client = distributed.Client(scheduler_file=str(running.scheduler_file),
                                    timeout=START_SECONDS)
        try:
            client.wait_for_workers(workers, timeout=START_SECONDS)
            yield running, client
        finally:
            client.close()
    except BaseException:
        print(running.logs())
        raise
    finally:
        if watchdog:
            watchdog.cancel()
        running.stop()
