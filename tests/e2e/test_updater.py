"""The app's updater (as lab/win32/updater.cpp) against the update host, the real service and the real installer."""

import hashlib
import json
import shutil

import pytest

from lab import releases
from lab.paths import DIST, SCRATCH, TOOLS
from lab.releases import NEWER
from lab.service import NAME
from lab.waiting import PATIENCE, wait_until

DAMAGED = "notice: The downloaded file is damaged"


@pytest.fixture
def updates(lab, app, old, release):
    """The update host with the newer release, and the older one installed."""
    if not is_installed(lab, old):
        lab.wine.run("net", "stop", NAME, check=False)
        releases.write_folder(app.program_dir, old)
        lab.service.start()
    shutil.copy(TOOLS / "updater.exe", app.program_dir)
    lab.hosts.updates.publish(release)
    return lab.hosts.updates


def is_installed(lab, files):
    return files.items() <= releases.read_folder(lab.app.program_dir).items()


def update(lab):
    """Runs the updater as a standard user, and gives its log."""
    log = SCRATCH / "updater.log"
    program = lab.wine.windows_path(lab.app.program_dir / "updater.exe")
    with log.open("wb") as output:
        process = lab.wine.start(TOOLS / "as_user.exe", program, env=lab.wine.environment_with(DIST / "data"),
                                 stdout=output)
    try:
        process.wait(2 * PATIENCE)
    finally:
        print(text := log.read_text("utf-8"))
    return text


@pytest.mark.parametrize("fault, paths, said", [
    ("tamper", ["/files/", "Setup"], ["file update failed: checksum mismatch", DAMAGED]),
    ("tamper", ["/files-", "Setup"], ["file update failed: bad update signature", DAMAGED]),
    ("cut", ["/files/", "Setup"], ["notice: Could not download the update: the update server is unreachable"]),
])
def test_spoilt_download_gives_its_message_and_changes_nothing(lab, updates, old, fault, paths, said):
    for path in paths:
        getattr(updates, fault)(path)
    log = update(lab)
    assert all(text in log for text in said)
    assert is_installed(lab, old) and lab.service.greeting() == "OK kivovpn-service 3"


def test_older_release_passed_off_as_newer_is_refused(lab, updates, old, release):
    manifest = json.loads((release / "host/windows.json").read_text()) | {"version": "99"}
    updates.wrong(404, path="/release/")
    updates.wrong(200, json.dumps(manifest).encode(), path="windows.json")
    log = update(lab)
    assert "bad file list" in log and "installer signature missing or wrong" in log and DAMAGED in log
    assert "installer signature check failed" not in log  # A signature of another text is no failure of the check.
    assert is_installed(lab, old)


def test_file_update_fetches_only_what_changed_and_replaces_the_service_too(lab, updates, old, new):
    assert "update: restarting" in update(lab)
    fetched = {request.url.name for request in updates.requests if not request.url.name.endswith((".json", ".txt"))}
    assert fetched == {hashlib.sha256(data).hexdigest() for name, data in new.items() if data != old[name]}
    wait_until(lambda: lab.service.greeting() == "OK kivovpn-service 4", "the new service")
    assert is_installed(lab, new)


def test_installer_takes_over_closes_the_running_program_and_starts_the_new_one(lab, updates, new):
    updates.wrong(404, path="/files-")
    log = update(lab)
    assert f"update: starting installer {NEWER}" in log and "did not close the app" not in log
    wait_until(lambda: lab.screen.window(f"^KivoVPN {NEWER}"), "the new app")
    wait_until(lambda: lab.service.greeting() == "OK kivovpn-service 4", "the new service")
    assert is_installed(lab, new)
