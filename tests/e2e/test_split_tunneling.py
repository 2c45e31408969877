"""A rule typed into the real window reaches the real core."""

import json
import subprocess
import time
import urllib.request

import pytest

from lab.network import CARD_ADDRESS
from lab.paths import TOOLS
from lab.profile import SUBSCRIPTION_URL, TRACE_URL
from lab.waiting import wait_until

LAN_PROXY = f"{CARD_ADDRESS}:7890"
REASON_LINE = (110, 272)  # In the route check's answer, from the window's outer corner.


def fetch_as_another_device(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({"https": LAN_PROXY}))
    return opener.open(url, timeout=10).read().decode()


def after(window, action, *arguments):
    action(*arguments)
    window.wait_until_still(0.4)


def copied(lab, window, x, y):
    """The text of the selectable line at a point, once there is one, through the clipboard."""

    def copy():
        window.click(x, y)
        window.click(x, y)  # The second click of a double click selects the whole line.
        window.key("ctrl+c")
        return lab.screen.clipboard().strip()

    return wait_until(copy, "a line to copy")


def test_saved_block_rule_reconnects_once_is_enforced_explained_and_comes_back_by_import(lab, app):
    exported = app.data_dir / "exported.json"
    powershell = lab.relay.programs["powershell"]

    async def with_file_dialogs(call):
        if "KIVO_SAVE" not in call.environment:
            return await powershell(call)
        await call.write_lines([lab.wine.windows_path(exported)])
        return 0

    lab.relay.programs["powershell"] = with_file_dialogs
    server = lab.servers["de"]
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy", "vpnOn": True, "lanShare": True,
                        "selectedId": server.server_key, "win": [436, 700]})
    app.wait_for_log("vpn: connected")
    assert f"ip={server.exit_address}" in fetch_as_another_device(TRACE_URL)
    assert fetch_as_another_device("https://foreign1.test/")

    window = app.wait_for_window()
    after(window, window.click, 360, 665)  # The settings tab.
    after(window, window.click, 220, 125)  # Split tunnelling.
    after(window, window.key, *["shift+Tab"] * 5, "Return")  # From the page's end back to "Add a rule".
    window.type("foreign1.test")
    after(window, window.key, "Tab", "Tab", "Tab", "space", "Tab", "Return")  # "Block", "Add".
    after(window, window.click, 395, 64)  # Save.

    app.wait_for_log("vpn: reconnected")
    with pytest.raises(OSError):
        fetch_as_another_device("https://foreign1.test/")
    assert fetch_as_another_device("https://foreign2.test/")

    after(window, window.click, 220, 125)
    after(window, window.key, *["shift+Tab"] * 4, "Return")  # "Check the route".
    window.type("foreign1.test")
    after(window, window.key, "Return")
    assert copied(lab, window, *REASON_LINE) == "Your rule No. 1: foreign1.test"
    assert app.log.count("vpn: reconnected") == 1
    after(window, window.key, "Escape", "Escape")  # The dialog, then the page.

    after(window, window.click, 220, 125)
    after(window, window.key, "shift+Tab", "shift+Tab", "Return")  # "Export".
    saved = json.loads(wait_until(lambda: exported.exists() and exported.read_text(), "the exported file"))
    assert saved["sections"]["split"]["userRules"] == [{"value": "foreign1.test", "action": "block"}]

    after(window, window.key, *["shift+Tab"] * 4, "Return")  # The rule's "Remove", from "Export".
    after(window, window.click, 395, 64)
    app.wait_for_log("vpn: reconnected", count=2)
    assert "userRules" not in app.settings and fetch_as_another_device("https://foreign1.test/")

    after(window, window.click, 220, 125)
    after(window, window.key, "shift+Tab", "Return")  # "Import".
    app.wait_for_log("vpn: reconnected", count=3)
    assert {key: app.settings.get(key) for key in saved["sections"]["split"]} == saved["sections"]["split"]
    with pytest.raises(OSError):
        fetch_as_another_device("https://foreign1.test/")
    assert app.log.count("vpn: reconnected") == 3  # One for each save and one for the import.


def test_a_thousand_rules_open_at_once_keep_the_window_answering_and_save_with_a_new_one(lab, app):
    rules = [{"value": f"s{n}.example", "action": "direct"} for n in range(1000)]
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy", "win": [436, 700], "userRules": rules})
    window = app.wait_for_window()
    # The window's first picture may be of another size, without the tab bar; the servers' first check ends it.
    app.wait_for_log("ping: request through the servers")
    after(window, window.click, 360, 665)  # The settings tab.

    width = window.rect.width
    tab_bar = lambda: window._pixels()[-3 * width * 60:]  # The page covers it; the pressed row is far above it.
    shown_before = tab_bar()
    probe = lab.wine.start(TOOLS / "answer_probe.exe", "8", stdout=subprocess.PIPE, text=True)
    time.sleep(1)
    began = time.monotonic()
    window.click(220, 125)  # Split tunnelling.
    wait_until(lambda: tab_bar() != shown_before, "the page")
    opened = time.monotonic() - began
    waits, _ = probe.communicate(timeout=60)
    print(f"Opened in {opened:.2f} s; the window's waits of over 50 ms, and the longest:", waits, sep="\n")
    assert probe.returncode == 0 and opened < 1.5
    assert float(waits.split()[-1]) <= 100

    window.wait_until_still(0.4)
    after(window, window.key, *["shift+Tab"] * 5, "Return")  # From the page's end back to "Add a rule".
    window.type("new.example")
    after(window, window.key, "Return")
    after(window, window.click, 395, 64)  # Save.
    saved = wait_until(lambda: len(app.settings.get("userRules", [])) == 1001 and app.settings, "the new rule saved")
    assert saved["userRules"] == [*rules, {"value": "new.example", "action": "proxy"}]
