"""The kill switch and the LAN rules, judged by what the shipped service hands to Windows."""

import pytest

from lab.filters import ICMPV6, UDP, Packet

CORE = r"C:\Program Files\KivoVPN\core\xray.exe"
RUNNER = r"C:\Program Files\KivoVPN\kivovpn.exe"
INTERNET, INTERNET6 = "203.0.113.9", "2001:db8::9"
ROUTER, ROUTER6 = "192.168.1.1", "fe80::1"


def both_ways(*packets):
    return [packet._replace(inbound=inbound) for packet in packets for inbound in (False, True)]


BLOCKED = [
    *both_ways(
        *map(Packet, [INTERNET, INTERNET6, "11.0.0.1", "172.32.0.1", "192.169.0.1", "240.0.0.1", "fec0::1", "fe00::1"]),
        Packet(INTERNET, 53, UDP),
        Packet(INTERNET, local="172.19.77.2"),
        Packet(INTERNET, program=r"C:\Users\user\xray.exe"),
        Packet(INTERNET, 67, UDP),  # Only DHCP's exact pair of ports passes, and only over UDP.
        Packet(INTERNET, 67, local_port=68),
        Packet(INTERNET6, 67, UDP, local_port=68),
    ),
    *(Packet(router, port, UDP) for router in (ROUTER, ROUTER6) for port in (53, 853)),
    Packet(INTERNET6, 0, ICMPV6, local_port=128, inbound=True),  # An echo request.
    Packet(INTERNET6, 1, ICMPV6, local_port=135, inbound=True),
]
ALLOWED = [
    *both_ways(
        *map(Packet, [ROUTER, "10.255.0.1", "172.31.255.1", "169.254.3.4", "239.255.255.250", "255.255.255.255"]),
        *map(Packet, [ROUTER6, "febf::1", "ff02::fb", "fd00::1"]),
        Packet("127.0.0.1", 53),
        Packet("::1", 53),
        Packet(INTERNET, local="172.19.77.1"),
        Packet(INTERNET, 53, UDP, local="172.19.77.1"),
        Packet(INTERNET, 67, UDP, local_port=68),
        Packet(INTERNET6, 547, UDP, local_port=546),
        *(Packet(to, 53, program=program) for to in (INTERNET, INTERNET6, ROUTER) for program in (CORE, RUNNER)),
    ),
    *(Packet(INTERNET6, 0, ICMPV6, local_port=kind, inbound=True) for kind in (*range(130, 138), 143)),
]


@pytest.fixture
def client(lab):
    with lab.service.connect() as client:
        yield client
        client.ask("KILLSWITCH OFF")


def test_kill_switch_lets_through_only_the_tunnel_the_local_network_and_our_programs(lab, client):
    assert client.ask("KILLSWITCH ON") == "OK"
    assert [packet for packet in BLOCKED if not lab.filters.blocks(packet)] == []
    assert [packet for packet in ALLOWED if lab.filters.blocks(packet)] == []

    installed = lab.filters.installed
    assert client.ask("KILLSWITCH ON") == "OK"
    assert lab.filters.installed == installed

    assert [client.ask("KILLSWITCH OFF"), client.ask("KILLSWITCH OFF")] == ["OK", "OK"]
    assert lab.filters.installed == []


@pytest.mark.parametrize("function, call, error", [
    ("FwpmEngineOpen0", 1, "cannot open filtering engine"),
    ("FwpmFilterAdd0", 5, "cannot add filters"),
    ("FwpmTransactionCommit0", 1, "cannot add filters"),
])
def test_failure_to_block_is_reported_and_leaves_the_switch_off(lab, client, function, call, error):
    lab.filters.fail(function, 0x80320009, call)
    assert client.ask("KILLSWITCH ON") == f"ERR {error}, error 2150760457"
    assert lab.filters.installed == []

    lab.filters.reset()
    assert client.ask("KILLSWITCH ON") == "OK"
    assert lab.filters.blocks(Packet(INTERNET))


def test_failure_of_the_inbound_half_keeps_the_outbound_block(lab, client):
    lab.filters.fail("FwpmSubLayerAdd0", 5, call=2)
    assert client.ask("KILLSWITCH ON") == "OK"
    assert [lab.filters.blocks(packet) for packet in both_ways(Packet(INTERNET))] == [True, False]


def test_lan_port_replaces_our_pair_of_rules_and_touches_no_other(lab, client):
    lab.firewall.add("Another program")
    replies = [client.ask(f"LANPORT {port}") for port in (8080, 10809, 80)]
    assert replies == ["OK", "OK", "ERR bad port"]

    other = {"Name": "Another program"}
    ours = {"Name": "KivoVPN LAN", "Grouping": "KivoVPN", "ApplicationName": CORE, "Protocol": "6",
            "LocalPorts": "10809", "Direction": "1", "Enabled": "-1"}
    allow_private = {**ours, "Profiles": "2", "Action": "1", "RemoteAddresses": "LocalSubnet"}
    block_elsewhere = {**ours, "Profiles": "5", "Action": "0"}
    assert lab.firewall.rules == [other, allow_private, block_elsewhere]

    assert client.ask("LANPORT 0") == "OK"
    assert lab.firewall.rules == [other]


@pytest.mark.parametrize("call, error", [
    ("get_Rules", "firewall is not available"),
    ("Add", "cannot add the firewall rule"),
])
def test_firewall_failures_are_reported(lab, client, call, error):
    lab.firewall.deny(call)
    assert client.ask("LANPORT 8080") == f"ERR {error}, error -2147024891"
