"""The lab's subscription, VPN servers and core, as the app's tests rely on them."""

import base64
import contextlib
import json
import os
import socket
import subprocess
import urllib.request

import pytest

from lab.profile import OPERATOR, SUBSCRIPTION_URL

PROXY_PORT, METRICS_PORT = 10801, 10802


def fetch(url, proxy=None, timeout=10, **headers):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({"https": proxy} if proxy else {}))
    with opener.open(urllib.request.Request(url, headers=headers), timeout=timeout) as answer:
        return answer.read().decode()


def trace(timeout=10):
    return fetch(os.environ["KIVO_TRACE_URL"], f"127.0.0.1:{PROXY_PORT}", timeout).splitlines()


@contextlib.contextmanager
def core(lab, server):
    """Runs the core as the service does: on a file, with members that only Xray knows."""
    folder = lab.app.program_dir / "core"
    document = lab.wine.drive / "config.json"
    document.write_text(json.dumps({
        "stats": {},
        "metrics": {"tag": "metrics", "listen": f"127.0.0.1:{METRICS_PORT}"},
        "policy": {"system": {"statsOutboundUplink": True, "statsOutboundDownlink": True}},
        "inbounds": [{"protocol": "tun"}, {"listen": "127.0.0.1", "port": PROXY_PORT, "protocol": "http"}],
        "outbounds": [server.outbound("proxy"), {"tag": "direct", "protocol": "freedom"}],
        "routing": {"rules": [
            {"type": "field", "ip": ["geoip:private"], "outboundTag": "direct"},
            {"type": "field", "process": ["a.exe"], "outboundTag": "direct"},
        ]},
    }))
    environment = {**os.environ, "XRAY_LOCATION_ASSET": lab.wine.windows_path(folder)}
    command = [folder / "xray.exe", "run", "-c", lab.wine.windows_path(document)]
    with lab.wine.start(*command, env=environment, stdout=subprocess.PIPE, text=True) as process:
        try:
            assert any("started" in line for line in process.stdout)
            yield
        finally:
            lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)


@pytest.mark.parametrize("key", ["nl", "de", "fi", "se"])
def test_traffic_leaves_from_the_servers_own_address_and_is_counted(lab, key):
    server = lab.servers[key]
    with core(lab, server):
        assert {f"ip={server.exit_address}", f"loc={server.country}"} <= set(trace())
        counters = json.loads(fetch(f"http://127.0.0.1:{METRICS_PORT}/debug/vars"))["stats"]["outbound"]
        assert counters["proxy"]["downlink"] > 0 and counters["direct"]["downlink"] == 0


def test_a_server_can_fail_in_two_ways(lab):
    server = lab.servers["fi"]
    with core(lab, server):
        server.block_exit()
        socket.create_connection((server.host, 443)).close()
        with pytest.raises(OSError):
            trace(timeout=0.5)

        server.silence()
        with pytest.raises(TimeoutError):
            socket.create_connection((server.host, 443), timeout=0.3)

        server.heal()
        assert f"ip={server.exit_address}" in trace()


def test_subscription_serves_known_devices_up_to_its_limit(lab):
    lab.hosts.subscription.device_limit = 1
    links = base64.b64decode(fetch(SUBSCRIPTION_URL, **{"x-hwid": "first"})).decode().splitlines()
    assert links == [server.link for server in lab.servers.values()]
    assert json.loads(fetch(f"{SUBSCRIPTION_URL}/json", **{"x-hwid": "first"}))

    with pytest.raises(urllib.error.HTTPError) as refusal:
        fetch(SUBSCRIPTION_URL, **{"x-hwid": "second"})
    assert refusal.value.headers["x-hwid-max-devices-reached"] == "true"


def test_resolvers_know_the_labs_names(lab):
    server = lab.servers["jp"]
    for url in OPERATOR["dnsOverHttpsUrls"]:
        assert json.loads(fetch(f"{url}?name={server.host}&type=A"))["Answer"][0]["data"] == server.address
