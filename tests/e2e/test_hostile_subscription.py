"""A subscription answer that is oversized or crowded, as a broken or hostile panel could send it, neither loses the
user's settings nor stops the app from answering."""

import copy
import subprocess
import time

import pytest

from lab.paths import TOOLS
from lab.profile import SUBSCRIPTION_URL
from lab.servers import PORT, USER_ID
from lab.waiting import wait_until

MOST_MEMBERS = 20_000  # What the app's reader of JSON takes in one object.


@pytest.fixture(autouse=True)
def clean_system(app):
    yield
    app.kill()


def one_server_template(lab, number):
    """A template for the server "s<number>", with a spare of its own."""
    model = lab.servers["fi"]
    outbounds = []
    for tag, host in (("proxy", f"s{number}.kivo.test"), ("spare", f"spare{number}.kivo.test")):
        outbound = copy.deepcopy(model.outbound(tag))
        outbound["settings"]["vnext"][0]["address"] = host
        outbounds.append(outbound)
    routing = {
        "balancers": [{"tag": "pool", "selector": ["proxy"], "fallbackTag": "spare"}],
        "rules": [{"type": "field", "network": "tcp,udp", "balancerTag": "pool"}],
    }
    return {"remarks": f"S{number}", "outbounds": [*outbounds, {"tag": "direct", "protocol": "freedom"}],
            "routing": routing, "observatory": {"subjectSelector": ["proxy"]}}  # A fallback needs one.


def test_an_answer_with_more_spares_than_the_settings_can_hold_leaves_them_readable(lab, app):
    count = MOST_MEMBERS + 1
    subscription = lab.hosts.subscription
    subscription.links = [f"vless://{USER_ID}@s{n}.kivo.test:{PORT}?type=tcp#S{n}" for n in range(count)]
    subscription.templates = [one_server_template(lab, n) for n in range(count)]
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "lang": "en"})
    app.wait_for_log(f"sub: 1 spares left out, as the settings hold {MOST_MEMBERS} at most", timeout=300)
    app.wait_for_log("sub: 1 templates left out")
    wait_until(lambda: len(app.settings.get("serverFallbacks", {})) == MOST_MEMBERS, "the spares to be saved", 60)

    app.kill()
    app.start()
    app.wait_for_log(f"sub: {count} servers", timeout=300)
    assert "settings: the file is damaged" not in app.log
    assert app.settings["lang"] == "en" and "subscriptionUrlEnc" in app.settings


def probe_window(lab, seconds):
    """Asks the window every 10 ms for so many seconds; the probe fails when an answer takes more than 5 s."""
    return lab.wine.start(TOOLS / "answer_probe.exe", str(seconds), stdout=subprocess.PIPE, text=True)


def waits_of(probe):
    """The waits of over 50 ms, and the longest."""
    waits, _ = probe.communicate(timeout=120)
    assert probe.returncode == 0, "the window did not answer within 5 s"
    return waits


def test_a_list_of_100000_links_leaves_the_window_and_the_tray_answering(lab, app):
    # 14 MB of Base64, under the largest answer that the app takes.
    links = [server.link.partition("#")[0] for server in lab.servers.values()]
    lab.hosts.subscription.links = [f"{links[n % len(links)]}#{n + 1}" for n in range(100_000)]
    lab.hosts.subscription.templates = []
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy"})
    app.wait_for_window()

    waits, began = [], time.monotonic()
    while "sub: 100000 servers" not in app.log:
        assert time.monotonic() - began < 600, "the list was not applied"
        waits.append(waits_of(probe_window(lab, 10)))
    probe = probe_window(lab, 30)
    app.wait_for_log("settings: saved")
    menu = app.open_tray_menu()
    menu.click(menu.rect.width + 100, 10)  # Outside, which closes it.
    wait_until(lambda: not lab.screen.menu("kivovpn.exe"), "the tray's menu to close")
    waits.append(waits_of(probe))
    print("The window's waits for an answer of over 50 ms, and the longest of each probe:", *waits, sep="\n")
