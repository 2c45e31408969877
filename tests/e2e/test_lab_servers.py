"""The lab's subscription, VPN servers and core, as the app's tests rely on them."""

import base64
import contextlib
import json
import os
import socket
import subprocess
import urllib.request

import pytest

from lab import xray_rules
from lab.geo_files import ADDRESSES, SITES
from lab.profile import OPERATOR, SUBSCRIPTION_URL
from lab.programs import xray
from lab.servers import USER_ID

PROXY_PORT, METRICS_PORT = 10801, 10802
KEY = base64.urlsafe_b64encode(bytes(range(32))).decode().rstrip("=")  # A REALITY or VLESS encryption key.
XRAY_SERVER = {"address": "a.test", "users": [{"id": "kivo", "encryption": f"mlkem768x25519plus.native.1rtt.{KEY}"}]}
XRAY_ONLY = {"tag": "xray-only", "protocol": "vless", "settings": {"vnext": [XRAY_SERVER]}}  # v2ray takes neither.


def fetch(url, proxy=None, timeout=10, **headers):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({"https": proxy} if proxy else {}))
    with opener.open(urllib.request.Request(url, headers=headers), timeout=timeout) as answer:
        return answer.read().decode()


def trace(timeout=10):
    return fetch(os.environ["KIVO_TRACE_URL"], f"127.0.0.1:{PROXY_PORT}", timeout).splitlines()


def run_core(lab, document, **options):
    """Starts the core as the service does: on a file."""
    folder = lab.app.program_dir / "core"
    path = lab.wine.drive / "config.json"
    path.write_text(json.dumps(document))
    environment = {**os.environ, "XRAY_LOCATION_ASSET": lab.wine.windows_path(folder)}
    command = [folder / "xray.exe", "run", "-c", lab.wine.windows_path(path)]
    return lab.wine.start(*command, env=environment, stdout=subprocess.PIPE, text=True, **options)


@contextlib.contextmanager
def core(lab, server):
    """Runs the core on a document with members that only Xray knows."""
    with run_core(lab, {
        "stats": {},
        "metrics": {"tag": "metrics", "listen": f"127.0.0.1:{METRICS_PORT}"},
        "policy": {"system": {"statsOutboundUplink": True, "statsOutboundDownlink": True}},
        "inbounds": [{"protocol": "tun"}, {"listen": "127.0.0.1", "port": PROXY_PORT, "protocol": "http"}],
        "outbounds": [server.outbound("proxy"), {"tag": "direct", "protocol": "freedom"}, XRAY_ONLY],
        "routing": {"rules": [
            {"type": "field", "ip": ["geoip:private"], "outboundTag": "direct"},
            {"type": "field", "process": ["a.exe"], "outboundTag": "direct"},
        ]},
    }) as process:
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


def vless(stream=None, **user):
    users = [{"id": USER_ID, "encryption": "none"} | user]
    outbound = {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "a.test", "users": users}]}}
    return {"outbounds": [outbound | ({"streamSettings": stream} if stream else {})]}


def reality(network="tcp", **settings):
    return {"network": network, "security": "reality",
            "realitySettings": {"fingerprint": "chrome", "publicKey": KEY, **settings}}


def rule(**conditions):
    return {"routing": {"rules": [{"type": "field", **conditions, "outboundTag": "proxy"}]}}


def balancer(**members):
    return {"routing": {"balancers": [{"tag": "pool", "selector": ["proxy"], **members}]}}


def expecting(*addresses):
    server = {"address": "192.0.2.53", "domains": ["geosite:github"], "expectIPs": list(addresses)}
    return {"dns": {"servers": [server]}}


REFUSED = {
    "removed transport": vless({"network": "h2"}),
    "unknown transport": vless({"network": "pigeon"}),
    "xtls": vless({"security": "xtls"}),
    "unknown security": vless({"security": "ssl"}),
    "REALITY over ws": vless(reality("ws")),
    "REALITY over httpupgrade": vless(reality("httpupgrade")),
    "REALITY without settings": vless({"security": "reality", "realitySettings": {}}),
    "REALITY key of 31 bytes": vless(reality(publicKey=KEY[:-2])),
    "REALITY key padded": vless(reality(publicKey=KEY + "=")),
    "REALITY shortId of 17 digits": vless(reality(shortId="0123456789abcdef0")),
    "REALITY shortId not hex": vless(reality(shortId="xyz")),
    "REALITY fingerprint unsafe": vless(reality(fingerprint="unsafe")),
    "REALITY server's shortIds": vless(reality(shortIds=[""])),
    "REALITY spiderX": vless(reality(spiderX="crawl")),
    "TLS fingerprint": vless({"security": "tls", "tlsSettings": {"fingerprint": "netscape"}}),
    "TLS allowInsecure": vless({"security": "tls", "tlsSettings": {"AllowInsecure": True}}),
    "VLESS without vnext": {"outbounds": [{"protocol": "vless", "settings": {}}]},
    "VLESS id of 31 characters": vless(id="x" * 31),
    "VLESS id empty": vless(id=""),
    "VLESS flow": vless(flow="xtls-rprx-direct"),
    "VLESS encryption empty": vless(encryption=""),
    "VLESS encryption": vless(encryption="aes-128-gcm"),
    "VLESS encryption without a key, which crashes it": vless(encryption="mlkem768x25519plus.native.0rtt.key"),
    "xhttp mode": vless({"network": "xhttp", "xhttpSettings": {"mode": "turbo"}}),
    "xhttp extra": vless({"network": "splithttp", "splithttpSettings": {"extra": [1]}}),
    "mapped mask 96": rule(ip=["::ffff:0:0/96"]),
    "mapped mask 120": rule(sourceIP=["::ffff:1.2.3.4/120"]),
    "IPv4 mask 33": rule(source=["10.0.0.0/33"]),
    "IPv6 mask 129": rule(ip=["2001:db8::/129"]),
    "expectIPs mapped mask": expecting("::ffff:0:0/96"),
    "possessive": rule(domain=["regexp:^a++b"]),
    "possessive count": rule(domain=["regexp:a{2}+"]),
    "atomic group": rule(domain=["regexp:(?>ab)c"]),
    "look-ahead": rule(domain=["regexp:a(?=b)"]),
    "back-reference": rule(domain=["regexp:(a)\\1"]),
    "\\K": rule(domain=["regexp:a\\Kb"]),
    "conditional": rule(domain=["regexp:(a)?(?(1)b|c)"]),
    "missing geosite": rule(domain=["geosite:netflix"]),
    "missing geoip": rule(ip=["geoip:cn"]),
    "missing geosite in DNS": {"dns": {"servers": [{"address": "192.0.2.53", "domains": ["geosite:netflix"]}]}},
    "balancer without selector": balancer(selector=[]),
    "balancer strategy": balancer(strategy={"type": "fastest"}),
}

ACCEPTED = {
    "REALITY over grpc": vless(reality("grpc", shortId="0123456789abcdef", spiderX="/")),
    "REALITY by password": vless(reality("xhttp", publicKey="", password=KEY)),
    "names in any case": vless({"Network": "WebSocket", "Security": "TLS", "tlsSettings": {"fingerprint": "Firefox"}}),
    "uTLS fingerprint": vless({"security": "tls", "tlsSettings": {"fingerprint": "hellochrome_131"}}),
    "VLESS flow and id": vless(id="kivo", flow="xtls-rprx-vision-udp443"),
    "VLESS id without dashes": vless(id=USER_ID.replace("-", "")),
    "VLESS encryption": vless(encryption=f"mlkem768x25519plus.native.1rtt.{KEY}"),
    "TLS allowInsecure false": vless({"security": "tls", "tlsSettings": {"allowInsecure": False}}),
    "xhttp": vless({"network": "xhttp", "xhttpSettings": {"mode": "stream-one", "extra": {"xmux": {}}}}),
    "mapped mask 24": rule(ip=["::ffff:1.2.3.4/24", "::ffff:0:0", "2001:db8::/128", "geoip:private", "geoip:!direct"]),
    "expectIPs": expecting("::ffff:1.2.3.4/32", "geoip:direct"),
    "RE2": rule(domain=[r"regexp:^(?i:cdn)\d+?\.[a-z]{2,}$", r"regexp:[(?=\\]+\pL", "regexp:(?P<n>a)*?|x{"]),
    "geo codes in any case": rule(domain=["geosite:Category-Ads"], ip=["GEOIP:PRIVATE"]),
    "balancer": balancer(strategy={"type": "leastPing"}) | {"observatory": {"subjectSelector": ["proxy"]}},
}


@pytest.mark.parametrize("document", REFUSED.values(), ids=REFUSED.keys())
def test_the_lab_refuses_what_a_real_core_refuses(document):
    with pytest.raises(xray_rules.Refused):
        xray_rules.check(document, {name.upper() for name in SITES}, {name.upper() for name in ADDRESSES})


@pytest.mark.parametrize("document", ACCEPTED.values(), ids=ACCEPTED.keys())
def test_the_lab_takes_what_a_real_core_takes(document):
    xray_rules.check(document, {name.upper() for name in SITES}, {name.upper() for name in ADDRESSES})


def test_the_labs_core_ends_on_a_refused_document_and_notes_unknown_keys(lab):
    template = {"routing": {"domainMatcher": "hybrid"}}
    document = rule(ip=["::ffff:0:0/96"])
    document["routing"] |= {"domainMatcher": "hybrid", "colour": "blue"}
    with run_core(lab, document) as process:
        assert process.stdout.read() == ("Failed to start: main: failed to load config files: [stdin:] > "
                                         "common/geodata: CIDR prefix length 96 exceeds max 32\n")
        assert process.wait() == 23

    assert list(xray.faults(lab.relay.calls_of("xray"), [template])) == [
        "a real core refuses the document: common/geodata: CIDR prefix length 96 exceeds max 32",
        "a real core does not know colour",
    ]
    lab.relay.reset()  # These faults are this test's own.
