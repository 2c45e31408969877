"""A running, connected app updates itself at two clicks on the banner."""

import hashlib

import pytest

from lab import releases
from lab.profile import SUBSCRIPTION_URL
from lab.releases import NEWER
from lab.waiting import wait_until

BANNER = (218, 72)  # From the window's outer corner.


@pytest.mark.parametrize("way", ["replacing files", "starting installer"])
def test_connected_app_updates_itself_and_is_connected_again(lab, app, old, new, release, way):
    lab.service.stop()
    releases.write_folder(app.program_dir, old)
    lab.service.start()
    updates = lab.hosts.updates
    updates.publish(release)
    if way == "starting installer":
        updates.wrong(404, path="/files-")
    requests_before = len(updates.requests)

    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "tun", "vpnOn": True})
    app.wait_for_log("vpn: connected")
    for ready in (f"update: latest {NEWER}", "downloaded, waiting for the user"):
        app.wait_for_log(ready, timeout=60)
        app.window.wait_until_still(0.3, timeout=2)
        app.window.click(*BANNER)

    app.wait_for_log(f"update: {way}")
    app.wait_for_log("update: the VPN will be resumed after the update")
    app.wait_for_log(f"start: KivoVPN {NEWER}", timeout=120)
    app.wait_for_log("vpn: connected", count=2, timeout=60)
    assert "resumeAt" not in app.settings
    assert (app.program_dir / "version.txt").read_text() == NEWER
    app.kill()  # The service talks to one program at a time.
    wait_until(lambda: lab.service.greeting() == "OK kivovpn-service 4", "the new service")
    if way == "replacing files":
        requests = updates.requests[requests_before:]
        fetched = {request.url.name for request in requests if "/files/" in request.url.path}
        assert fetched == {hashlib.sha256(data).hexdigest() for name, data in new.items() if data != old[name]}
