"""Progress of a long enrichment on a terminal: rows done and rows per
second, through tqdm where it is installed, else one line on stderr that
is rewritten in place."""

import sys
import time


class Progress:
    """Counts rows; shows them only when shown is true and stderr is a
    terminal. Use as a context manager, so that the line ends."""

    def __init__(self, shown: bool, what: str = "rows") -> None:
        self._bar = None
        self._line = False
        self._rows = 0
        self._what = what
        self._start = self._last = time.monotonic()
        if not shown or not sys.stderr.isatty():
            return
        try:
            from tqdm import tqdm
        except ImportError:
            self._line = True
        else:
            self._bar = tqdm(unit=f" {what}", unit_scale=True, file=sys.stderr)

    def __enter__(self) -> "Progress":
        return self

    def add(self, rows: int) -> None:
        self._rows += rows
        if self._bar is not None:
            self._bar.update(rows)
        elif self._line:
            now = time.monotonic()
            if now - self._last >= 0.5:
                self._last = now
                self._show(now, "\r")

    def _show(self, now: float, end: str) -> None:
        rate = self._rows / max(now - self._start, 1e-9)
        sys.stderr.write(f"\r{self._rows:,} {self._what}, {rate:,.0f} {self._what}/s{end}")
        sys.stderr.flush()

    def __exit__(self, *exc) -> None:
        if self._bar is not None:
            self._bar.close()
        elif self._line:
            self._show(time.monotonic(), "\n")
