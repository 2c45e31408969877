"""The app's life on the desktop: its tray icon, its settings file and what it registers."""

import time

import pytest

from lab.profile import SUBSCRIPTION_URL
from lab.waiting import wait_until

INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"


def test_connect_close_to_tray_reopen_and_quit_leave_no_core_and_no_proxy(lab, app):
    process = app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy"})
    app.wait_for_log("sub: 8 servers")
    app.wait_for_window().key("alt+F4")
    wait_until(lambda: not app.window, "the window to hide")

    app.toggle_from_tray()
    app.wait_for_log("vpn: connected")
    assert lab.wine.registry.read(INTERNET_SETTINGS)["ProxyEnable"] == 1
    app.click_tray_icon()
    app.wait_for_window()

    app.quit_from_tray()
    assert process.returncode == 0
    assert not lab.wine.registry.read(INTERNET_SETTINGS).get("ProxyEnable")
    wait_until(lambda: not any(call.running for call in lab.relay.calls_of("xray")), "every core to end")
    assert app.settings["vpnOn"]


def test_link_is_stored_protected_and_survives_a_damaged_file(lab, app):
    secret = SUBSCRIPTION_URL.rsplit("/", 1)[1]
    app.settings = {"subscriptionUrl": SUBSCRIPTION_URL, "selectedAuto": 5, "killSwitch": True}
    app.start(f"KIVO://open?{secret}")
    app.wait_for_log("sub: 8 servers")
    app.quit_from_tray()
    assert not [file for file in app.data_dir.iterdir() if file.is_file() and secret.encode() in file.read_bytes()]
    assert lab.wine.registry.read(r"HKCU\Software\Classes\kivo")["URL Protocol"] == ""

    app.settings_file.write_text('{"mode":')
    app.start()
    app.wait_for_log("settings: the file is damaged, loaded the backup")
    app.wait_for_log("sub: 8 servers")
    app.quit_from_tray()
    assert app.settings["killSwitch"]


@pytest.mark.parametrize("command", ["del", "move"])
def test_the_log_can_be_deleted_or_moved_while_the_app_runs_and_comes_back(lab, app, command):
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy"})
    app.wait_for_log("sub: 8 servers")
    log = app.data_dir / "debug.log"
    paths = [log] + ([log.with_name("old.log")] if command == "move" else [])

    result = lab.wine.run("cmd", "/c", command, *map(lab.wine.windows_path, paths))
    time.sleep(6)  # The log looks for its file at most every 5 s.
    app.toggle_from_tray()
    wait_until(lambda: log.exists() and b"vpn: connected" in log.read_bytes(), "the log to come back")
    assert b"start: KivoVPN" not in log.read_bytes(), result.stdout + result.stderr
    assert command == "del" or b"start: KivoVPN" in paths[1].read_bytes()
