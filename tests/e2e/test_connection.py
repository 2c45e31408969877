"""The real app connects through the lab's VPN servers, recovers from crashes, and cleans up after itself."""

import pytest

from lab.browser import INTERNET_SETTINGS, exit_address, fetch, system_proxy
from lab.filters import Packet
from lab.network import CARD_ADDRESS
from lab.profile import OPERATOR, SUBSCRIPTION_URL
from lab.servers import PORT, USER_ID
from lab.waiting import wait_until

USERS_PROXY = {"ProxyEnable": 1, "ProxyServer": "прокси.example:3128", "ProxyOverride": "*.офис"}
NO_PROXY = {"ProxyEnable": 0, "ProxyServer": None, "ProxyOverride": None}
TO_THE_INTERNET = Packet("198.51.100.99")


@pytest.fixture(autouse=True)
def clean_system(lab, app):
    """Cores and blocks are meant to outlive a killed app."""
    yield
    app.kill()
    with lab.service.connect() as client:
        client.ask("KILLSWITCH OFF")
    kill_cores(lab)
    lab.wine.registry.write(INTERNET_SETTINGS, **NO_PROXY)


def start(app, server=None, **settings):
    choice = {"selectedId": server.server_key} if server else {}
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy", "vpnOn": True, **choice, **settings})


def kill_cores(lab):
    lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)


def connection_cores(lab):
    """Those that run, without the cores that only measure."""
    calls = lab.relay.calls_of("xray")
    return [call for call in calls if call.running and "metrics" in getattr(call, "document", {})]


def proxy_settings(lab):
    return {name: value for name, value in lab.wine.registry.read(INTERNET_SETTINGS).items() if name in USERS_PROXY}


def test_proxy_mode_carries_traffic_and_a_killed_core_is_replaced(lab, app):
    start(app)
    line = app.wait_for_log("vpn: connected")
    address = exit_address(system_proxy(lab))
    assert address in [server.exit_address for server in lab.servers.values()] and address in line

    kill_cores(lab)
    app.wait_for_log("vpn: reconnected")
    assert exit_address(system_proxy(lab)) == address


def test_a_link_that_the_cache_cannot_hold_leaves_the_rest_to_connect_with_while_the_panel_is_down(lab, app):
    subscription = lab.hosts.subscription
    parameters = "&".join(f"p{n}={n}" for n in range(20_001))  # One more than the app's reader of JSON takes.
    subscription.links.insert(1, f"vless://{USER_ID}@crowded.kivo.test:{PORT}?type=tcp&{parameters}#Crowded")
    start(app, vpnOn=False)
    app.wait_for_log("sub: 1 servers left out, as their links hold more than 20000 parameters")
    app.wait_for_log(f"sub: {len(lab.servers)} servers")
    wait_until(lambda: "serversCacheEnc" in app.settings, "the list to be saved")
    app.kill()

    subscription.wrong(503)
    app.start(settings=app.settings | {"vpnOn": True})
    app.wait_for_log("sub: background refresh failed")
    app.wait_for_log("vpn: connected")
    assert exit_address(system_proxy(lab)) in [server.exit_address for server in lab.servers.values()]
    assert "sub: the cached list was not read" not in app.log


def test_the_next_start_after_a_crash_restores_the_users_proxy_and_kills_the_core(lab, app):
    lab.wine.registry.write(INTERNET_SETTINGS, **USERS_PROXY)
    start(app, lab.servers["fi"])
    app.wait_for_log("vpn: connected")
    app.kill()
    assert system_proxy(lab).startswith("127.0.0.1:") and connection_cores(lab)

    start(app, vpnOn=False)
    wait_until(lambda: not connection_cores(lab), "the old core to end")
    assert proxy_settings(lab) == USERS_PROXY
    assert not (app.data_dir / "proxy-backup.json").exists()


def test_the_kill_switch_holds_through_crashes_until_the_vpn_is_off(lab, app):
    server = lab.servers["de"]
    settings = {"mode": "tun", "killSwitch": True, "lanShare": True}
    shared_port = f"{CARD_ADDRESS}:7890"  # Without a TUN adapter, this is the lab's way into the service's tunnel.
    start(app, server, **settings)
    app.wait_for_log("vpn: connected")
    assert "vpn: started via service" in app.log and system_proxy(lab) is None
    assert exit_address(shared_port) == server.exit_address
    assert lab.filters.blocks(TO_THE_INTERNET)
    assert any(rule.get("LocalPorts") == "7890" for rule in lab.firewall.rules)
    block = lab.filters.installed

    kill_cores(lab)
    app.wait_for_log("vpn: reconnected")
    app.kill()
    assert exit_address(shared_port) == server.exit_address

    start(app, server, **settings)
    app.wait_for_log("vpn: connected")
    assert exit_address(shared_port) == server.exit_address
    assert lab.filters.installed == block  # A block that was lifted and put up again would have a new key.

    app.kill()
    start(app, server, **settings, vpnOn=False)
    wait_until(lambda: not lab.filters.blocks(TO_THE_INTERNET) and not connection_cores(lab), "the release")


def test_a_silent_server_gives_way_to_its_fallback(lab, app):
    lab.servers["us"].block_exit()
    start(app, lab.servers["us"])
    assert "fallback for" in app.wait_for_log("vpn: connected", timeout=60)
    assert exit_address(system_proxy(lab)) == lab.servers["gb"].exit_address


def test_usage_matches_the_bytes_that_were_carried(lab, app):
    size = 3_000_000
    lab.hosts.sites.wrong(200, bytes(size), path="/large")
    # Usage is first saved right after the connect, so the download is made while the exit check still waits.
    lab.hosts.trace.slow(4)
    start(app, lab.servers["fi"])
    app.wait_for_log("vpn: tunnel up")
    assert len(fetch(f"{OPERATOR['foreignSites'][1]}large", system_proxy(lab))) == size

    usage = wait_until(lambda: app.settings.get("usage", {}).get("servers"), "the usage to be saved")
    assert size < usage["Финляндия"] < size * 1.02
