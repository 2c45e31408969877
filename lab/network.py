"""The lab's network: one card behind a router that is not there, and an internet of documentation addresses."""

import ipaddress
import socket
import subprocess

from .isolation import replace_file

CARD = "eth0"
CARD_ADDRESS = "192.168.77.10"
GATEWAY = "192.168.77.1"

# Any address of these ranges can be listened on and sent from, and none shows as an adapter.
INTERNET = [ipaddress.ip_network(text) for text in ("192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24")]


def is_address(text):
    try:
        return bool(ipaddress.ip_address(text))
    except ValueError:
        return False


def ip(*commands):
    subprocess.run(["ip", "-batch", "-"], input="\n".join(commands) + "\n", text=True, check=True)


class Network:
    def __init__(self):
        ip(
            "link set lo up",
            f"link add {CARD} type veth peer name cable0",
            f"address add {CARD_ADDRESS}/24 dev {CARD}",
            "link set cable0 up",
            "rule add priority 20 table local",  # Makes room before it for `block_direct`.
            "rule delete priority 0",
        )
        self.plug_in()
        self._spare_addresses = (f"192.0.2.{last}" for last in range(254, 127, -1))
        self._names = {"localhost": "127.0.0.1", socket.gethostname(): CARD_ADDRESS}
        self._hosts_file = replace_file("/etc/hosts", self._hosts_text())
        replace_file("/etc/resolv.conf", "nameserver 127.0.0.1\n")
        replace_file("/etc/nsswitch.conf", "passwd: files\ngroup: files\nhosts: files\n")

    def plug_in(self):
        ip(
            f"link set {CARD} up",
            f"route replace default via {GATEWAY} metric 25",
            f"neighbour replace {GATEWAY} lladdr 02:00:00:00:00:01 dev {CARD}",  # What is sent to it is lost.
            *(f"route replace local {network} dev lo src {CARD_ADDRESS}" for network in INTERNET),
        )

    def unplug(self):
        """Takes the card down, and the internet with it."""
        ip(f"link set {CARD} down", *(f"route delete local {network} dev lo" for network in INTERNET))

    def silence(self, address):
        """From now on, packets to an address of the internet are lost without an answer."""
        ip(f"route replace {address} via {GATEWAY} table local")

    def block_direct(self, address):
        """As `silence`, but only for what this computer sends: the VPN servers still get through."""
        ip(f"rule add priority 10 from {CARD_ADDRESS} to {address} table main")

    def heal(self, address="0.0.0.0/0"):
        """Ends the silence of an address, or of all."""
        ip(f"route flush root {address} via {GATEWAY} table local", f"rule flush priority 10 to {address}")

    def look_up(self, name):
        return self._names.get(name)

    def address_of(self, name):
        """The address of a host; a name that has none yet is given one."""
        if is_address(name):
            return name
        if name not in self._names:
            self.point(name, next(self._spare_addresses))
        return self._names[name]

    def point(self, name, address):
        """Makes `name` resolve to `address`, or to nothing for None."""
        self._names[name] = address
        self._hosts_file.write_text(self._hosts_text())

    def _hosts_text(self):
        return "".join(f"{address} {name}\n" for name, address in self._names.items() if address)
