"""The real installer and uninstaller."""

import json
import shutil

import pytest

from lab import releases
from lab.paths import SCRATCH, TOOLS
from lab.profile import SUBSCRIPTION_URL
from lab.service import NAME
from lab.waiting import wait_until

INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
SCHEME_KEY = r"HKCU\Software\Classes\kivo"
SERVICE_KEY = rf"HKLM\System\CurrentControlSet\Services\{NAME}"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KivoVPN"


@pytest.fixture(scope="module")
def installer(running_lab):
    release = releases.write_release(SCRATCH / "release", releases.VERSION, releases.program_files())
    return next(release.glob("host/*.exe"))


@pytest.fixture(scope="module")
def newer_installer(running_lab):
    release = releases.write_release(SCRATCH / "newer", releases.NEWER, releases.as_newer(releases.program_files()))
    return next(release.glob("host/*.exe"))


@pytest.fixture
def installed(lab, installer):
    """Installs on a computer that has never had the product."""
    lab.app.reset()
    lab.relay.reset()  # The app of the test before ran until now.
    lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)
    lab.wine.run("net", "stop", NAME, check=False)
    lab.wine.run("sc", "delete", NAME, check=False)
    shutil.rmtree(lab.app.program_dir, ignore_errors=True)
    assert lab.wine.start(installer, "/SILENT", r"/D=C:\anyone").wait(120) == 0
    return lab.app.program_dir


def shortcuts(lab):
    return list((lab.wine.drive / "ProgramData").rglob("KivoVPN.lnk"))


def test_installer_leaves_a_working_product(lab, installed):
    lab.app.wait_for_window()
    files = releases.read_folder(installed)
    assert files.pop("uninstall.exe") and files.pop("version.txt") == releases.VERSION.encode()
    assert files == releases.program_files()
    assert shortcuts(lab) and lab.wine.registry.read(UNINSTALL_KEY)["DisplayName"] == "KivoVPN"

    service = lab.wine.registry.read(SERVICE_KEY)
    assert service["Start"] == 2 and service["ImagePath"].startswith('"')
    with lab.service.connect() as client:
        assert client.ask("STATUS") == "OK stopped"


@pytest.mark.parametrize("mode", ["tun", "proxy"])
def test_newer_installer_replaces_a_connected_app_with_one_that_connects_again(lab, installed, newer_installer, mode):
    lab.app.kill()
    old = lab.app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": mode, "vpnOn": True})
    lab.app.wait_for_log("vpn: connected")
    old_cores = lab.relay.calls_of("xray")

    assert lab.wine.start(newer_installer, "/SILENT").wait(120) == 0
    assert old.poll() is not None and not any(core.running for core in old_cores)
    lab.app.wait_for_log(f"start: KivoVPN {releases.NEWER}")
    lab.app.wait_for_log("vpn: connected", count=2)


def test_uninstaller_undoes_everything_but_ends_no_other_products_core(lab, installed):
    async def idle(call):
        await call.interrupted.wait()

    lab.relay.programs["xray"] = idle
    foreign = shutil.copy(TOOLS / "relay.exe", lab.wine.drive / "xray.exe")
    own_core, foreign_core = lab.wine.start(installed / "core/xray.exe"), lab.wine.start(foreign)
    wait_until(lambda: len(lab.relay.calls_of("xray")) == 2, "both cores")
    with lab.service.connect() as client:
        assert [client.ask("LANPORT 10808"), client.ask("KILLSWITCH ON")] == ["OK", "OK"]
    lab.firewall.add("Another product")
    lab.app.wait_for_window()
    lab.app.kill()
    assert lab.wine.registry.read(SCHEME_KEY)  # The app registers its links for the user who runs it.
    lab.wine.registry.write(RUN_KEY, KivoVPN=f'"{lab.wine.windows_path(installed / "kivovpn.exe")}" --autostart')
    lab.wine.registry.write(INTERNET_SETTINGS, ProxyEnable=1, ProxyServer="127.0.0.1:10809")
    backup = {"ProxyEnable": "0x1", "ProxyServer": "office:3128"}
    (lab.app.data_dir / "proxy-backup.json").write_text(json.dumps(backup))

    lab.wine.start(installed / "uninstall.exe", "/SILENT")
    wait_until(lambda: not installed.exists(), "the program folder to go")
    assert lab.wine.registry.read(INTERNET_SETTINGS)["ProxyServer"] == "office:3128"
    assert lab.firewall.rules == [{"Name": "Another product"}] and not lab.filters.installed
    assert not (lab.wine.registry.read(SERVICE_KEY) or lab.wine.registry.read(UNINSTALL_KEY) or shortcuts(lab))
    # Wine has no shell window, so the uninstaller finds no desktop user and takes its own hive, which is theirs here.
    assert "KivoVPN" not in lab.wine.registry.read(RUN_KEY) and not lab.wine.registry.read(SCHEME_KEY)
    assert own_core.poll() is not None and foreign_core.poll() is None
