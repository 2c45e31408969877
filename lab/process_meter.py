"""What a Windows program costs, as the kernel under Wine sees it."""

import re
import time
from pathlib import Path

from .waiting import wait_until


def _find(program):
    for process in Path("/proc").glob("[0-9]*"):
        try:
            if (process / "cmdline").read_bytes().split(b"\0")[0].endswith(program.encode()):
                return process
        except OSError:
            pass  # It has just ended.


class ProcessMeter:
    def __init__(self, program):
        self._process = wait_until(lambda: _find(program), program)
        self.pid = int(self._process.name)

    @property
    def cpu_seconds(self):
        """Of all threads, ended ones too, but not of the Wine server that works for them."""
        return time.clock_gettime(~self.pid << 3 | 2)  # The clock that clock_getcpuclockid(3) gives.

    @property
    def private_bytes(self):
        return 1024 * int(re.search(r"RssAnon:\s+(\d+)", (self._process / "status").read_text())[1])
