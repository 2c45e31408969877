"""kivovpn.exe as Windows and its user see it."""

import subprocess

import pytest

from lab.waiting import PATIENCE, wait_until

INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
OUR_PROXY = {"ProxyEnable": 1, "ProxyServer": "127.0.0.1:10809", "ProxyOverride": "<local>"}
FRAME = 8


def proxy_settings(lab):
    return {name: value for name, value in lab.wine.registry.read(INTERNET_SETTINGS).items() if name in OUR_PROXY}


@pytest.fixture
def backup(lab, app):
    """The place of the backup file, while Windows is pointed at the core."""
    lab.wine.registry.write(INTERNET_SETTINGS, **OUR_PROXY)
    return app.data_dir / "proxy-backup.json"


@pytest.fixture
def window(app):
    app.start()
    return app.wait_for_window()


@pytest.mark.parametrize(
    "text, restored",
    [
        (
            r'{"ProxyEnable":"0x1","ProxyServer":"прокси\"1:3128","ProxyOverride":null}',
            {"ProxyEnable": 1, "ProxyServer": 'прокси"1:3128'},
        ),
        ("", {"ProxyEnable": 0}),
    ],
    ids=["saved", "empty"],
)
def test_restore_proxy_restores_the_registry(lab, app, backup, text, restored):
    backup.write_text(text, "utf-8")
    assert app.run("--restore-proxy") == 0
    assert proxy_settings(lab) == restored
    assert not backup.exists()


def test_restore_proxy_without_a_readable_backup_changes_nothing(lab, app, backup):
    backup.symlink_to("/proc/self/mem")  # Opens, and fails at the first read.
    assert app.run("--restore-proxy") == 0
    assert proxy_settings(lab) == OUR_PROXY
    assert backup.is_symlink()


def test_closing_hides_and_a_second_start_shows_again(app, window):
    window.key("alt+F4")
    wait_until(lambda: not app.window, "the window to hide")

    assert app.run("--autostart") == 0
    assert app.running and not app.window
    assert app.run("kivo://open") == 0
    app.wait_for_window()


def test_restart_waits_for_the_previous_instance(lab, app):
    previous = app.start()
    first = app.wait_for_window()
    pid = lab.wine.run("tasklist", "/fo", "csv", "/nh", "/fi", "IMAGENAME eq kivovpn.exe").stdout.split('"')[3]
    successor = app.start("--restart")
    with pytest.raises(subprocess.TimeoutExpired):
        successor.wait(2)

    lab.wine.run("taskkill", "/f", "/pid", pid)
    previous.wait(PATIENCE)
    # A killed Wine process leaves its window on the screen for a moment after Windows has it ended.
    wait_until(lambda: (shown := app.window) and shown.id != first.id, "the successor's window")
    assert successor.poll() is None


def test_dragged_width_snaps(lab, window):
    before = window.rect
    assert before.width == 420 + 2 * FRAME
    window.press_at(before.width - FRAME // 2, 300)
    wait_until(lambda: lab.screen.move_pointer_by(20, 0) or window.rect.width > 700, "the window to follow the pointer")
    lab.screen.release_button()
    wait_until(lambda: window.rect.width == 824 + 2 * FRAME, "the wide layout's width")
