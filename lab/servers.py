"""The operator's VPN servers: real VLESS servers, each with an address to reach it at and another that it leaves from."""

import json
import subprocess
from urllib.parse import quote, urlencode

from .paths import SCRATCH
from .waiting import wait_until

USER_ID = "6b69766f-6c61-4000-8000-000000000001"
PORT = 443

# The first of each row is the location's key and, in its first two letters, its country.
_LOCATIONS = [
    ("nl", "Нидерланды", "tcp", "tls"),
    ("de", "Германия", "ws", "tls"),
    ("fi", "Финляндия", "tcp", "none"),
    ("se", "Швеция", "ws", "none"),
    ("gb", "Великобритания", "tcp", "tls"),
    ("us", "США", "ws", "tls"),
    ("jp", "Япония", "tcp", "none"),
    ("ru", "Россия", "tcp", "tls"),
]


class Server:
    def __init__(self, network, number, key, title, transport, security):
        self._network = network
        self.key, self.transport, self.security = key, transport, security
        self.country = key[:2].upper()
        self.name = "".join(chr(0x1F1E6 + ord(letter) - ord("A")) for letter in self.country) + f" {title}"
        self.host = f"{key}.servers.kivo.test"
        self.address = f"203.0.113.{number}"
        self.exit_address = f"203.0.113.{100 + number}"
        self.server_key = f"{self.host}:{PORT}"  # What the app's settings call it.
        network.point(self.host, self.address)

    def silence(self):
        """Nothing reaches the server any more, not on open connections either."""
        self._network.silence(self.address)

    def block_exit(self):
        """The server still takes connections, but nothing gets through it."""
        self._network.silence(self.exit_address)

    def heal(self):
        self._network.heal(self.address)
        self._network.heal(self.exit_address)

    @property
    def link(self):
        query = {"type": self.transport, "security": self.security, "path": "/tunnel"}
        return f"vless://{USER_ID}@{self.server_key}?{urlencode(query)}#{quote(self.name)}"

    def outbound(self, tag):
        """The way to this server, as a panel's template writes it."""
        endpoint = {"address": self.host, "port": PORT, "users": [{"id": USER_ID, "encryption": "none"}]}
        stream = self._stream({"serverName": self.host})
        return {"tag": tag, "protocol": "vless", "settings": {"vnext": [endpoint]}, "streamSettings": stream}

    def inbound(self, certificate):
        return {
            "tag": self.key,
            "listen": self.address,
            "port": PORT,
            "protocol": "vless",
            "settings": {"clients": [{"id": USER_ID}], "decryption": "none"},
            "streamSettings": self._stream({"certificates": [{"certificateFile": certificate, "keyFile": certificate}]}),
        }

    def _stream(self, tls):
        stream = {"network": self.transport, "security": self.security}
        if self.security == "tls":
            stream["tlsSettings"] = tls
        if self.transport == "ws":
            stream["wsSettings"] = {"path": "/tunnel"}
        return stream


def start_servers(network, authority):
    """Starts one v2ray for all locations, and returns them by key."""
    servers = [Server(network, number, *row) for number, row in enumerate(_LOCATIONS, 1)]
    certificate = str(authority.issue([server.host for server in servers]))
    config, log = SCRATCH / "servers.json", SCRATCH / "servers.log"
    config.write_text(json.dumps({
        "log": {"loglevel": "warning", "access": "none"},
        "inbounds": [server.inbound(certificate) for server in servers],
        "outbounds": [{"tag": s.key, "protocol": "freedom", "sendThrough": s.exit_address} for s in servers],
        "routing": {"rules": [{"type": "field", "inboundTag": [s.key], "outboundTag": s.key} for s in servers]},
    }))
    with log.open("w") as output:
        subprocess.Popen(["v2ray", "-config", config], stdin=subprocess.DEVNULL, stdout=output, stderr=output)
    wait_until(lambda: "started" in log.read_text(), "the VPN servers to start")
    return {server.key: server for server in servers}
