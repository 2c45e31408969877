"""`./dev run`: the app with the demo account, for a person or, without a display, with the lab in that part."""

import subprocess
import time

from .browser import exit_address, fetch, system_proxy
from .paths import REPOSITORY
from .profile import OPERATOR
from .waiting import wait_until
from .world import Lab

# The lab has no TUN adapter, so only the system proxy leads other programs into the tunnel.
CHOICES = {"mode": "proxy", "showGraph": True, "graphMinutes": 1}
KNOB_COLOR = "94a3c4"  # Of the connect button while the VPN is off; nothing else has a patch of it.
PICTURE = REPOSITORY / "build/screenshot.png"


def run(signed_out):
    lab = Lab()
    account = lab.hosts.cabinet.demo
    print(f"The demo account: {account.email}, password {account.password}. Letters to it are printed here.")
    settings = CHOICES if signed_out else CHOICES | lab.hosts.cabinet.signed_in_settings()
    process = lab.app.start(settings=settings, stderr=subprocess.DEVNULL)  # Wine's remarks; the app has its log.
    if not lab.screen.is_virtual:
        print("KivoVPN runs in the lab. Quit it from its tray menu, or press Ctrl+C here.")
        return process.wait()

    print("There is no display, so KivoVPN runs on a virtual one.")
    window = lab.app.wait_for_window()
    if not signed_out:
        connect_and_browse(lab, window)
    window.wait_until_still(timeout=3)
    window.screenshot(PICTURE)
    print(f"Its window: {PICTURE}")
    return 0


def connect_and_browse(lab, window):
    lab.app.wait_for_log("ping: request through the servers")
    window.wait_until_still(0.5, timeout=3)
    print(f"Address before: {exit_address()}")

    window.click(*wait_until(lambda: window.find_patch(KNOB_COLOR), "the connect button"))
    lab.app.wait_for_log("vpn: connected")
    lab.screen.move_pointer_by(window.rect.width, 0)
    proxy = system_proxy(lab)
    address = exit_address(proxy)
    server = next((name for name, server in lab.servers.items() if server.exit_address == address), None)
    if not server:
        raise RuntimeError(f"the traffic does not take the tunnel: it leaves from {address}")
    print(f'Address after a click on the connect button: {address} (server "{server}")')

    page, deadline, count = OPERATOR["foreignSites"][0], time.monotonic() + 3, 0
    while time.monotonic() < deadline:  # Long enough to show in the graph.
        fetch(page, proxy)
        count += 1
    print(f"Fetched {page} through the tunnel {count} times.")
