"""Fixtures of the end-to-end tests. Each module has a lab of its own, which its tests share one after another."""

import os
import re

import pytest

from lab import releases
from lab.paths import REPOSITORY, SCRATCH
from lab.programs import xray
from lab.releases import NEWER
from lab.world import Lab

_FAILURES = REPOSITORY / "build/e2e-failures"


def pytest_collection_modifyitems(items):
    """Of the selected tests, keeps those of the module that lab/suite.py has given to this process."""
    if module := os.environ.get("KIVO_TEST_MODULE"):
        items[:] = [item for item in items if item.nodeid.startswith(f"{module}::")]


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item):
    """A failure shows the app's log, how its instances ended, and keeps a picture of the screen."""
    report = (yield).get_result()
    if report.failed and (lab := item.funcargs.get("running_lab")):
        _FAILURES.mkdir(parents=True, exist_ok=True)
        picture = _FAILURES / (re.sub(r"\W+", "-", item.name)[:100] + ".png")
        lab.screen.screenshot(picture)
        instances = ", ".join("running" if code is None else f"ended with {code}" for code in lab.app.exit_codes)
        report.sections += [("debug.log", lab.app.log), ("app instances", instances or "none"), ("screen", str(picture))]


@pytest.fixture(scope="session")
def running_lab():
    return Lab(virtual_screen=True)


@pytest.fixture
def lab(running_lab):
    """The lab, with every host and stand-in as new. The test fails when the core was given a document that a real
    core would refuse, or keys that it does not know."""
    running_lab.reset()
    yield running_lab
    calls, templates = running_lab.relay.calls_of("xray"), running_lab.hosts.subscription.templates
    if faults := list(dict.fromkeys(xray.faults(calls, templates))):
        pytest.fail("\n".join(faults), pytrace=False)


@pytest.fixture
def app(lab):
    """The app, not yet started, with an empty data folder."""
    yield lab.app
    lab.app.reset()


@pytest.fixture(scope="module")
def old():
    """The installed version's program files, by name."""
    return releases.program_files() | {"version.txt": releases.VERSION.encode()}


@pytest.fixture(scope="module")
def new(old):
    """The same program files as version NEWER."""
    return releases.as_newer(old) | {"version.txt": NEWER.encode()}


@pytest.fixture(scope="module")
def release(running_lab, new):
    """The folder of a signed release of `new`."""
    return releases.write_release(SCRATCH / "release", NEWER, new)
