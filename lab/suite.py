"""Runs the end-to-end tests: each module in a lab of its own, several at a time."""

import os
import re
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

from .isolation import isolated
from .paths import REPOSITORY

_PYTEST = [sys.executable, "-m", "pytest"]
_COUNT = re.compile(r"(\d+) (passed|failed|errors?|skipped)")
_OUTCOME = re.compile(r"^(?:PASSED|FAILED|ERROR|SKIPPED|XFAIL|XPASS) .*", re.M)  # A line of pytest's summary.


def _pytest(command):
    return subprocess.run(command, cwd=REPOSITORY, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def _run_module(module, arguments, named):
    """With `named`, also prints the outcome of each test."""
    started = time.monotonic()
    every = ["-rfEsxXp"] if named else []  # pytest's summary then names every test, not only those that failed.
    result = _pytest(isolated(["env", f"KIVO_TEST_MODULE={module}", *_PYTEST, *every, *arguments]))
    verdict = "FAILED" if result.returncode else "ok"
    details = result.stdout if result.returncode or "-s" in arguments or "-v" in arguments else ""
    outcomes = _OUTCOME.findall(result.stdout) if named and not details else []
    outcomes = "".join(f"        {line}\n" for line in outcomes)
    print(f"{details}{verdict:>6}  {module} ({time.monotonic() - started:.0f} s)\n{outcomes}", end="", flush=True)
    summary = result.stdout.rstrip().rpartition("\n")[2]  # Such as "== 1 failed, 5 passed in 53.62s ==".
    counts = {kind.removesuffix("s"): int(number) for number, kind in _COUNT.findall(summary)}
    if result.returncode and not counts.get("failed") and not counts.get("error"):
        counts["error"] = 1  # The module did not get as far as its tests.
    return counts


def run(arguments):
    """Takes pytest's arguments and returns an exit code. A run given any names each test that it ran."""
    collected = _pytest([*_PYTEST, *arguments, "--collect-only", "--verbosity=-1"])
    if collected.returncode:
        print(collected.stdout)
        return collected.returncode

    tests = [line for line in collected.stdout.splitlines() if line.startswith("tests/") and "::" in line]
    modules = sorted({test.partition("::")[0] for test in tests})
    with ThreadPoolExecutor(max(2, os.cpu_count() // 2)) as pool:
        results = list(pool.map(lambda module: _run_module(module, arguments, bool(arguments)), modules))
    total = {kind: sum(counts.get(kind, 0) for counts in results) for kind in ("passed", "failed", "error", "skipped")}
    failed = total["failed"] + total["error"]
    print(f"{len(tests)} end-to-end tests in {len(modules)} modules")
    print(f"e2e: {total['passed']} passed, {failed} failed, {total['skipped']} skipped")
    return 1 if failed else 0
