"""The account client against the lab's cabinet. What a page would start is started by account_driver.cpp."""

import os
import shutil
import subprocess
import time

import pytest

from lab.hosts.cabinet.demo import EMAIL, PASSWORD
from lab.paths import TOOLS
from lab.profile import OPERATOR, SUBSCRIPTION_URL
from lab.waiting import PATIENCE, wait_until


@pytest.fixture
def cabinet(lab):
    return lab.hosts.cabinet


@pytest.fixture
def drive(lab, app, cabinet):
    """Runs one command and returns the lines before its "ok". `user` is given the first line, and may answer it."""
    program = shutil.copy(TOOLS / "account_driver.exe", app.program_dir)
    environment = {**os.environ, "WINEPATH": lab.wine.windows_path(app.program_dir / "data")}

    def attempt(command, user):
        """All that the driver said, and its exit code."""
        options = {"stdin": subprocess.PIPE, "stdout": subprocess.PIPE, "encoding": "utf-8", "env": environment}
        with subprocess.Popen(["timeout", str(PATIENCE), "wine", program, *command], **options) as driver:
            said = []
            while line := driver.stdout.readline().strip():
                said.append(line)
                if user and len(said) == 1:
                    print(user(line), file=driver.stdin, flush=True)
        return said, driver.returncode

    def run(*command, user=None, outcome="ok"):
        for _ in range(3):
            said, code = attempt(command, user)
            # Seen now and then: Wine ends a program while it is still starting, with code 1, before it says anything.
            if said or code != 1:
                break
        lines = said[1:] if user else said
        ends = [number for number, line in enumerate(lines) if line.startswith(outcome)]
        assert ends, f"the driver ended with code {code} after {said}"
        return lines[: ends[0]]

    yield run
    lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)


def connect(app):
    """The real app connects with what the driver has left in the settings."""
    app.start(settings={**app.settings, "mode": "proxy", "vpnOn": True})
    app.wait_for_log("vpn: connected")


def asked(cabinet, endpoint):
    return [request for request in cabinet.requests if request.url.path == f"/api/cabinet/{endpoint}"]


@pytest.mark.parametrize("method", ["password", "code", "telegram", "google", "register"])
def test_each_way_to_sign_in_ends_in_servers_that_connect(app, cabinet, drive, method):
    match method:
        case "password":
            drive("sign-in", "password", EMAIL, PASSWORD)
        case "code":
            drive("sign-in", "code", EMAIL, user=lambda _: cabinet.letters[EMAIL])
        case "register":
            drive("sign-in", "register", "new@kivo.test", PASSWORD)
            cabinet.visit(cabinet.letters["new@kivo.test"])
            drive("sign-in", "password", "new@kivo.test", PASSWORD)
        case _:
            drive("sign-in", method, user=cabinet.visit)
    connect(app)

    assert "accountCache" in app.settings
    kept = app.settings_file.read_text("utf-8") + (app.data_dir / "debug.log").read_text("utf-8")
    secrets = [PASSWORD, *(account.plan.secret for account in cabinet.accounts)]
    secrets += [request.json()["refresh_token"] for request in asked(cabinet, "auth/refresh")]
    assert not [secret for secret in secrets if secret in kept]


def test_a_sign_in_over_the_device_limit_goes_on_once_a_device_is_removed(app, cabinet, drive):
    cabinet.demo.plan.device_limit = 3
    drive("sign-in", "password", EMAIL, PASSWORD)
    assert [device["platform"] for device in app.settings["devicesCache"]] == ["iOS", "Android TV", "Windows"]


def test_a_rotated_token_survives_a_restart(app, cabinet):
    app.settings = cabinet.signed_in_settings()
    for tariff in ("first", "second"):
        cabinet.demo.plan.tariff = tariff
        app.start()
        wait_until(lambda: "devicesCache" in app.settings, "the devices")
        wait_until(lambda: app.settings["accountCache"]["tariff"] == tariff, "the account")
        app.kill()


def test_with_the_direct_route_stalled_each_request_arrives_once_through_a_fetch_core(lab, app, cabinet):
    app.start(settings={"subscriptionUrl": cabinet.demo.plan.link})
    wait_until(lambda: "serversCacheEnc" in app.settings, "a list with a server in Russia")
    app.kill()

    lab.network.block_direct(lab.network.address_of(OPERATOR["cabinetHost"]))
    app.start(settings={**app.settings, "cabinetRefresh": cabinet.refresh_tokens.issue(cabinet.demo)})
    app.wait_for_log("cabinet: through bypass server #1")
    wait_until(lambda: "accountCache" in app.settings, "the account")

    assert [request.url.name for request in cabinet.requests[:4]] == ["refresh", "subscription", "devices", "me"]
    assert {request.caller for request in cabinet.requests} == {lab.servers["ru"].exit_address}


def test_an_invite_is_redeemed_once_into_a_sealed_list_that_connects(app, cabinet, drive):
    app.settings = cabinet.signed_in_settings()
    code, fingerprint = drive("invite")
    app.reset()

    drive("redeem", code.lower())
    drive("redeem", code, outcome="The code")
    assert app.settings["grantFingerprint"] == fingerprint
    connect(app)

    app.kill()
    next(iter(cabinet.grants.values())).revoked = True
    app.start()
    wait_until(lambda: "subscriptionUrlEnc" not in app.settings, "the sign-out")


@pytest.mark.parametrize("source", ["link", "blocked host", "grant"])
def test_a_start_asks_for_the_list_once(lab, app, cabinet, request, source):
    subscription = lab.hosts.subscription
    match source:
        case "link":
            app.settings = {"subscriptionUrl": SUBSCRIPTION_URL}
        case "blocked host":
            app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL})
            wait_until(lambda: "serversCacheEnc" in app.settings, "a list with a server in Russia")
            app.kill()
            lab.network.block_direct(lab.network.address_of(OPERATOR["subscriptionHost"]))
        case "grant":
            drive = request.getfixturevalue("drive")
            app.settings = cabinet.signed_in_settings()
            code, _ = drive("invite")
            app.reset()
            drive("redeem", code)
    subscription.requests.clear()
    cabinet.requests.clear()

    app.start()
    app.wait_for_log("ping: request through the servers")
    time.sleep(3)  # A second download would have begun with the window.

    lists = [made for made in subscription.requests if not made.url.path.endswith("/json")]
    assert len(lists + asked(cabinet, "app/servers")) == 1
    if source == "blocked host":
        assert [made.caller for made in lists] == [lab.servers["ru"].exit_address]


def test_a_signed_in_user_manages_devices_and_reads_the_referral_and_the_traffic(app, cabinet, drive):
    app.settings = cabinet.signed_in_settings()
    assert drive("pair", cabinet.show_tv_code()) == ["Mi TV Stick"]
    drive("rename", "demo-device-2", "Мамин айфон")
    names = [device.get("name") for device in app.settings["devicesCache"]]
    assert names == ["Мой телефон", "Мамин айфон", None, None]

    assert drive("referral") == [cabinet.page(f"login?ref={cabinet.demo.id}"), "150"]
    drive("days")
    assert app.settings["trafficDays"]["days"] == {str(day): count for day, count in cabinet.demo.plan.traffic.items()}


def test_a_payment_in_the_browser_is_noticed(app, cabinet, drive):
    app.settings = cabinet.signed_in_settings()
    drive("pay", user=lambda _: cabinet.visit(cabinet.page(f"subscriptions/{cabinet.demo.plan.id}/renew")))


def test_an_account_from_telegram_gets_an_email(app, cabinet, drive):
    drive("sign-in", "telegram", user=cabinet.visit)
    drive("link-email", "new@kivo.test", PASSWORD)
    cabinet.visit(cabinet.letters["new@kivo.test"])
    app.start()
    wait_until(lambda: app.settings["accountCache"]["email"], "the confirmed address")


def test_a_merge_keeps_the_user_signed_in_with_the_chosen_subscription(app, cabinet, drive):
    app.settings = cabinet.signed_in_settings()
    chosen = cabinet.find(telegram=cabinet.telegram_user).plan
    drive("merge", user=cabinet.visit)
    connect(app)
    assert app.settings["accountCache"].items() >= {"subId": chosen.id, "email": True, "telegram": True}.items()
    assert len(chosen.devices) == 1
