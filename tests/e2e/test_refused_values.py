"""One value that a real core refuses fails the whole document. The app leaves such values out where they come in,
and the rest keeps working."""

import base64
import json
import re
from urllib.parse import quote, urlencode

import pytest

from lab.browser import INTERNET_SETTINGS, exit_address, system_proxy
from lab.profile import SUBSCRIPTION_URL
from lab.programs import xray
from lab.servers import PORT, USER_ID

KEY = base64.urlsafe_b64encode(bytes(range(32))).decode().rstrip("=")  # A REALITY public key.
MAPPED = "::ffff:0:0/96"  # A real core reads it as IPv4, with a mask that IPv4 cannot have.

# One server link of each kind that a real core refuses: its user id, its parameters, and how the app may name what
# is wrong (the value, or the name of a value that may be secret).
REFUSED_LINKS = [
    (USER_ID, {"type": "h2"}, r"\bh2\b"),
    (USER_ID, {"security": "xtls"}, r"\bxtls\b"),
    (USER_ID, {"type": "ws", "security": "reality", "pbk": KEY}, r"\bws\b"),
    (USER_ID, {"security": "reality", "pbk": KEY[:22]}, r"(?i)\bpbk\b|public ?key"),
    (USER_ID, {"security": "reality", "pbk": KEY, "sid": "xyz"}, r"(?i)\bsid\b|short ?id"),
    (USER_ID, {"security": "tls", "fp": "netscape"}, r"netscape"),
    (USER_ID, {"flow": "xtls-rprx-direct"}, r"xtls-rprx-direct"),
    (USER_ID, {"encryption": "aes-128-gcm"}, r"aes-128-gcm|encryption"),
    (USER_ID, {"type": "xhttp", "mode": "turbo"}, r"turbo"),
    (USER_ID, {"type": "xhttp", "extra": "[1]"}, r"\bextra\b"),
    ("x" * 31, {}, r"\b(id|uuid|user)\b"),
]


@pytest.fixture(autouse=True)
def clean_system(lab, app):
    yield
    app.kill()
    lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)
    lab.wine.registry.write(INTERNET_SETTINGS, ProxyEnable=0)


def add_refused_servers(lab):
    """Adds the refused links to the subscription, each to a server that would answer; gives each one's host, name
    and naming."""
    refused = []
    for number, (user, parameters, naming) in enumerate(REFUSED_LINKS, 1):
        host, name = f"refused-{number}.servers.kivo.test", f"Refused {number:02}"
        lab.network.point(host, lab.servers["fi"].address)
        lab.hosts.subscription.links.append(f"vless://{user}@{host}:{PORT}?{urlencode(parameters)}#{quote(name)}")
        refused.append((host, name, re.compile(naming)))
    return refused


def start(app, **settings):
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy", "vpnOn": True, **settings})


def test_servers_with_refused_values_are_left_out_and_the_others_are_checked_and_connect(lab, app):
    refused = add_refused_servers(lab)
    start(app)
    app.wait_for_log("vpn: connected")
    assert exit_address(system_proxy(lab)) in [server.exit_address for server in lab.servers.values()]
    summary = app.wait_for_log("ping: request through the servers passed", timeout=120)
    assert f" passed {len(lab.servers)} of {len(lab.servers)} in " in summary

    # The log names ten of them with what is wrong, and counts the rest.
    for _, name, naming in refused[:10]:
        said = [line.partition(name)[2].partition("Refused ")[0] for line in app.log.splitlines() if name in line]
        assert any(naming.search(text) for text in said), f"the log does not say what is wrong with {name}"
    assert f"; and {len(refused) - 10} more" in app.wait_for_log("sub: links that the core cannot take: ")
    assert "x" * 31 not in app.log and USER_ID not in app.log


def test_a_connect_to_a_server_with_a_refused_value_fails_naming_the_value(lab, app):
    host, _, naming = add_refused_servers(lab)[0]
    start(app, selectedId=f"{host}:{PORT}")
    assert naming.search(app.wait_for_log(f"vpn: {host} failed: ").partition(" failed: ")[2])
    assert not any(host in json.dumps(getattr(call, "document", {})) for call in lab.relay.calls_of("xray"))


def test_a_server_that_the_core_refuses_by_name_is_left_out_of_the_check_and_the_others_are_checked(lab, app):
    host, name, value = "ninth.servers.kivo.test", "Ninth", "/refused-by-the-lab"
    lab.network.point(host, lab.servers["se"].address)
    query = urlencode({"type": "ws", "security": "none", "path": value})
    lab.hosts.subscription.links.insert(3, f"vless://{USER_ID}@{host}:{PORT}?{query}#{name}")
    lab.relay.programs["xray"] = xray.refusing(value)
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy"})

    summary = app.wait_for_log("ping: request through the servers passed", timeout=120)
    assert f" passed {len(lab.servers)} of {len(lab.servers)} in " in summary
    assert app.log.count(f"ping: the core cannot take «{name}»: the lab refuses {value}") == 1


RULES = {
    "user rule": ({"userRules": [{"ip": True, "value": MAPPED, "action": "block"}]}, None),
    "template address rule": ({}, {"type": "field", "ip": [MAPPED], "outboundTag": "block"}),
    "template regexp rule": ({}, {"type": "field", "domain": ["regexp:^a++b"], "outboundTag": "block"}),
}


@pytest.mark.parametrize("settings, template_rule", RULES.values(), ids=RULES.keys())
def test_a_rule_that_a_real_core_refuses_leaves_the_vpn_working(lab, app, settings, template_rule):
    server = lab.servers["de"]
    if template_rule:
        template = next(item for item in lab.hosts.subscription.templates if item["remarks"] == server.name)
        template["routing"]["rules"].insert(0, template_rule)
    start(app, selectedId=server.server_key, **settings)
    app.wait_for_log("vpn: connected")
    assert exit_address(system_proxy(lab)) == server.exit_address


def _second_user(template):
    template["outbounds"][0]["settings"]["vnext"][0]["users"].append({"id": USER_ID, "encryption": "none"})


def _unknown_strategy(template):
    template["routing"]["balancers"][0]["strategy"] = {"type": "fastest"}


TEMPLATES = {
    "balancer strategy":
        ("us", _unknown_strategy, 'routing.balancers[0].strategy.type: "fastest" is not a value that the core knows'),
    "two VLESS users": ("de", _second_user, "outbounds[0]: VLESS needs exactly one user"),
}


@pytest.mark.parametrize("location, damage, reason", TEMPLATES.values(), ids=TEMPLATES.keys())
def test_a_template_that_a_real_core_refuses_is_left_out_and_its_server_connects(lab, app, location, damage, reason):
    server = lab.servers[location]
    damage(next(item for item in lab.hosts.subscription.templates if item["remarks"] == server.name))
    start(app, selectedId=server.server_key)
    assert f"{server.name}: {reason}" in app.wait_for_log("sub: not taken from templates: ")
    app.wait_for_log("vpn: connected")
    assert exit_address(system_proxy(lab)) == server.exit_address


def test_a_stored_blocked_lan_device_that_is_no_address_leaves_lan_sharing_working(lab, app):
    server = lab.servers["de"]
    start(app, selectedId=server.server_key, lanShare=True, lanBlocked=["printer", "192.168.1.7"])
    app.wait_for_log("vpn: connected")
    assert 'settings: blocked LAN device dropped: "printer"' in app.log
    assert exit_address(system_proxy(lab)) == server.exit_address
    rules = [call.document["routing"]["rules"] for call in lab.relay.calls_of("xray") if hasattr(call, "document")]
    assert any({"type": "field", "inboundTag": ["lan-in"], "sourceIP": ["192.168.1.7"], "outboundTag": "block"} in listed
               for listed in rules)
