"""Judges packets against the filters that win32/fwpuclnt.cpp has recorded, by the filtering platform's rules."""

import json
import shutil
from collections import defaultdict
from ipaddress import ip_address, ip_network
from typing import NamedTuple
from uuid import UUID

from .paths import TOOLS

TCP, UDP, ICMPV6 = 6, 17, 58
_BLOCK = 0x1001
_EQUAL, _FLAGS_ALL_SET = 0, 6

_LAYERS = {  # Whether inbound, and the IP version.
    "c38d57d1-05a7-4c33-904f-7fbceee60e82": (False, 4),
    "4a72393b-319f-44bc-84c3-ba54dcb3b6b4": (False, 6),
    "e1cd9fe7-f4b5-4273-96c0-592e487b8650": (True, 4),
    "a3b42c97-9f04-4672-b87e-cee9c483257f": (True, 6),
}
_FIELDS = {  # The packet's attribute, and the types of value that the platform takes for it.
    "d78e1e87-8644-4ea5-9437-d809ecefc971": ("program", {"blob"}),
    "632ce23b-5167-435c-86d7-e903684aa80c": ("flags", {"uint32"}),
    "d9ee00de-c1ef-4617-bfe3-ffd8f5a08957": ("local", {"uint32", "v4", "v6"}),
    "b235ae9a-1d64-49b8-a44c-5ff3d9095045": ("remote", {"uint32", "v4", "v6"}),
    "3971ef2b-623e-4f9a-8cb1-6e79b806b9a7": ("protocol", {"uint8"}),
    "0c1ba1af-5765-453f-af22-a8f791ac775b": ("local_port", {"uint16"}),
    "c35a604d-d22b-4e1a-91b4-68f674ee674b": ("remote_port", {"uint16"}),
}


class Packet(NamedTuple):
    """The first packet of a connection. For ICMP, the local port is the type and the remote port the code."""

    remote: str
    remote_port: int = 443
    protocol: int = TCP
    local: str = "192.168.1.20"
    local_port: int = 50000
    program: str = r"C:\browser.exe"
    inbound: bool = False

    @property
    def flags(self):
        return int(ip_address(self.remote).is_loopback)


def _key(recorded):
    return str(UUID(bytes_le=bytes.fromhex(recorded)))


def _holds(packet, field, match, kind, value):
    name, kinds = _FIELDS[_key(field)]
    if kind not in kinds or match != (_FLAGS_ALL_SET if name == "flags" else _EQUAL):
        raise ValueError(f"a condition on {name} has the type {kind} and the match {match}")
    actual = getattr(packet, name)
    if name == "flags":
        return actual & value == value
    if kind == "blob":
        return actual == bytes.fromhex(value).decode("utf-16-le")
    if kind == "v4":
        return ip_address(actual) in ip_network((value[0], str(ip_address(value[1]))))
    if kind == "v6":
        return ip_address(actual) in ip_network((bytes.fromhex(value[0]), value[1]))
    return value == (int(ip_address(actual)) if kind == "uint32" else actual)


def _matches(packet, rule):
    if _LAYERS[_key(rule["layer"])] != (packet.inbound, ip_address(packet.remote).version):
        return False
    alternatives = defaultdict(list)
    for condition in rule["conditions"]:
        alternatives[condition[0]].append(_holds(packet, *condition))
    return all(map(any, alternatives.values()))


class FilteringPlatform:
    def __init__(self, wine):
        self._record = wine.drive / "filters.jsonl"
        self._fault = wine.drive / "filters.fail"
        shutil.copy(TOOLS / "fwpuclnt.dll", wine.system_dir)

    @property
    def installed(self):
        """The sublayers and filters in force."""
        try:
            return [json.loads(line) for line in self._record.read_text().splitlines()]
        except FileNotFoundError:
            return []

    def blocks(self, packet):
        """In each sublayer the heaviest matching filter decides, and one sublayer's block is final."""
        installed = self.installed
        for sublayer in (entry["key"] for entry in installed if "key" in entry):
            matching = [rule for rule in installed if rule.get("sublayer") == sublayer and _matches(packet, rule)]
            if matching and max(matching, key=lambda rule: rule["weight"])["action"] == _BLOCK:
                return True
        return False

    def fail(self, function, code, call=1):
        """Makes that call of the function fail in every new session."""
        self._fault.write_text(f"{function} {call} {code}")

    def reset(self):
        self._fault.unlink(missing_ok=True)
