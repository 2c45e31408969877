"""What a real Xray core refuses in a document, what makes it crash, and which key names it knows.

Facts read from the core's own parser; no more. It reads a document with Go's JSON decoder: a key that it does not
know is ignored without a word, key names match whatever their case, and a value of the wrong JSON type fails the whole
document. The types of its keys are those of the core's table (app/corecfg/xray_schema.tsv). Then it builds each part:
one outbound, rule, balancer or DNS server that fails to build fails the whole document, and a failed outbound is
named by its tag.
"""

import base64
import binascii
import ipaddress
import re
from pathlib import Path

_HERE = Path(__file__).resolve().parent
KNOWN_KEYS = {
    line.lower() for line in (_HERE / "xray_keys.txt").read_text().splitlines()
    if line and not line.startswith("#")
} | {"autosystemwfpblockleak"}  # The lab's core stands in for one that a release may ship, which knows it.

# Objects whose member names are data, such as the headers of a request or the levels of a policy.
_DATA_MAPS = {"levels", "headers", "hosts", "attrs"}

_NETWORKS = {"raw", "tcp", "xhttp", "splithttp", "kcp", "mkcp", "grpc", "ws", "websocket", "httpupgrade", "hysteria"}
_REMOVED_NETWORKS = {"h2", "h3", "http", "quic"}
_SECURITIES = {"", "none", "tls", "reality"}
_REALITY_NETWORKS = {"raw", "tcp", "xhttp", "splithttp", "grpc"}
# The three maps of fingerprint names of the core's TLS code.
_FINGERPRINTS = {
    "chrome", "firefox", "safari", "ios", "android", "edge", "360", "qq", "random", "randomized", "randomizednoalpn",
    "unsafe", "hellofirefox_120", "hellofirefox_148", "hellochrome_120", "hellochrome_131", "hellochrome_133",
    "helloios_13", "helloios_14", "helloedge_106", "hellosafari_26_3", "hello360_11_0", "helloqq_11_1", "hellogolang",
    "hellorandomized", "hellorandomizedalpn", "hellorandomizednoalpn", "hellofirefox_auto", "hellofirefox_55",
    "hellofirefox_56", "hellofirefox_63", "hellofirefox_65", "hellofirefox_99", "hellofirefox_102", "hellofirefox_105",
    "hellochrome_auto", "hellochrome_58", "hellochrome_62", "hellochrome_70", "hellochrome_72", "hellochrome_83",
    "hellochrome_87", "hellochrome_96", "hellochrome_100", "hellochrome_102", "hellochrome_106_shuffle",
    "hellochrome_100_psk", "hellochrome_112_psk_shuf", "hellochrome_114_padding_psk_shuf", "hellochrome_115_pq",
    "hellochrome_115_pq_psk", "hellochrome_120_pq", "helloios_auto", "helloios_11_1", "helloios_12_1",
    "helloandroid_11_okhttp", "helloedge_85", "helloedge_auto", "hellosafari_16_0", "hellosafari_auto", "hello360_auto",
    "hello360_7_5", "helloqq_auto",
}
_NOT_FOR_REALITY = {"unsafe", "hellogolang"}
_FLOWS = {"", "xtls-rprx-vision", "xtls-rprx-vision-udp443"}
UUID = re.compile(r"[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}", re.IGNORECASE)
_XHTTP_MODES = {"", "auto", "packet-up", "stream-up", "stream-one"}
_BALANCER_STRATEGIES = {"", "random", "roundrobin", "leastping", "leastload"}
_PROTOCOLS = {"blackhole", "dns", "freedom", "http", "hysteria", "loopback", "shadowsocks", "socks", "trojan", "vless",
              "vmess", "wireguard"}
_DOMAIN_STRATEGIES = {"", "asis", "useip", "useipv4", "useipv6", "useipv4v6", "useipv6v4", "forceip", "forceipv4",
                      "forceipv6", "forceipv4v6", "forceipv6v4"}
_CIPHERS = {"aes-128-gcm": 0, "aes-256-gcm": 0, "chacha20-poly1305": 0, "chacha20-ietf-poly1305": 0,
            "xchacha20-poly1305": 0, "xchacha20-ietf-poly1305": 0, "none": 0, "plain": 0,
            "2022-blake3-aes-128-gcm": 16, "2022-blake3-aes-256-gcm": 32, "2022-blake3-chacha20-poly1305": 32}
_NOISE_TYPES = {"rand", "str", "hex", "base64"}
_MASKS = {"salamander", "fragment", "noise", "sudoku", "realm", "xdns", "xicmp", "mkcp-original", "mkcp-aes128gcm",
          "header-custom", "header-dns", "header-dtls", "header-srtp", "header-utp", "header-wechat",
          "header-wireguard"}
_RULE_CONDITIONS = {"domain", "domains", "ip", "port", "network", "sourceip", "source", "sourceport", "user",
                    "vlessroute", "inboundtag", "protocol", "attrs", "localip", "localport", "process", "webhook"}
_DURATION = re.compile(r"[-+]?(((\d+(\.\d*)?|\.\d+)(ns|us|µs|μs|ms|s|m|h))+|0)")
_RANGE = re.compile(r"\d+(-\d+)?")


class Refused(Exception):
    """The reason why the core would not start on a document."""


class Crashed(Refused):
    """The core would crash on the document, with a Go panic, rather than refuse it."""


def member(value, name):
    """A member of an object, matched whatever its case, as the core reads it."""
    if isinstance(value, dict):
        for key, found in value.items():
            if key.lower() == name.lower():
                return found
    return None


def _has(value, name):
    return isinstance(value, dict) and any(key.lower() == name.lower() for key in value)


def _text(value, what, default=""):
    if value is None:
        return default
    if not isinstance(value, str):
        raise Refused(f"{what} is not a string: {value!r}")
    return value


def _list(value, what):
    if value is None:
        return []
    if not isinstance(value, list):
        raise Refused(f"{what} is not a list: {value!r}")
    return value


def _strings(value):
    """A value that the core reads as a list of texts: one text, split at commas, or a list."""
    if value is None:
        return []
    return value.split(",") if isinstance(value, str) else [item for item in value if item is not None]


def _is_key(text, size):
    """Unpadded URL-safe Base64 of `size` bytes."""
    try:
        return bool(re.fullmatch(r"[A-Za-z0-9_-]*", text)) and len(base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))) == size
    except (binascii.Error, ValueError):
        return False


# Types

def _load_schema():
    rows = {}
    for line in Path(_HERE.parent / "app/corecfg/xray_schema.tsv").read_text().splitlines()[1:]:
        table, key, kind = line.split("\t")[:3]
        rows.setdefault(table, {})[key.lower()] = kind
    # The users of a server, which the table reads per protocol.
    rows["VLessUser"] = {"id": "string", "flow": "string", "encryption": "string", "level": "uint32", "email": "string"}
    rows["VMessUser"] = rows["VMessAccount"] | {"level": "uint32", "email": "string"}
    rows["SocksUser"] = rows["SocksAccount"] | {"level": "uint32", "email": "string"}
    rows["HTTPUser"] = rows["HTTPAccount"] | {"level": "uint32", "email": "string"}
    rows["StrategyWeight"] = {"regexp": "bool", "match": "string", "value": "float64"}
    rows["document"]["fakedns"] = "object (interface{})"  # One pool or a list of them: see _check_fakedns.
    rows["streamSettings.sockopt"]["tcpfastopen"] = "object (interface{})"  # A truth value or a number.
    return rows


_ROWS = _load_schema()
# The table names some objects by their Go type and others by where they stand.
_TYPES = {
    "StreamConfig": "streamSettings", "TLSConfig": "streamSettings.tlsSettings",
    "REALITYConfig": "streamSettings.realitySettings", "TCPConfig": "streamSettings.rawSettings",
    "SplitHTTPConfig": "streamSettings.xhttpSettings", "XmuxConfig": "streamSettings.xhttpSettings.xmux",
    "KCPConfig": "streamSettings.kcpSettings", "GRPCConfig": "streamSettings.grpcSettings",
    "WebSocketConfig": "streamSettings.wsSettings", "HttpUpgradeConfig": "streamSettings.httpupgradeSettings",
    "HysteriaConfig": "streamSettings.hysteriaSettings", "SocketConfig": "streamSettings.sockopt",
    "HappyEyeballsConfig": "streamSettings.sockopt.happyEyeballs", "FinalMask": "streamSettings.finalmask",
    "Mask": "streamSettings.finalmask.udp[]/tcp[]", "MuxConfig": "outbound.mux", "ProxyConfig": "outbound.proxySettings",
    "OutboundDetourConfig": "outbound", "LogConfig": "log", "RouterConfig": "routing", "DNSConfig": "dns",
    "PolicyConfig": "policy", "SystemPolicy": "policy.system", "Policy": "policy.levels.<n>",
    "ObservatoryConfig": "observatory", "BurstObservatoryConfig": "burstObservatory",
    "BalancingRule": "routing.balancer", "StrategyConfig": "balancer.strategy",
    "Fragment": "outbound.settings(freedom).fragment", "Noise": "outbound.settings(freedom).noises[]",
    "ShadowsocksServerTarget": "outbound.settings(shadowsocks).servers[]",
    "TrojanServerTarget": "outbound.settings(trojan).servers[]",
    "WireGuardPeerConfig": "outbound.settings(wireguard).peers[]",
}
_PROTOCOL_SETTINGS = {"socks": "SocksClientConfig", "http": "HTTPClientConfig"}
_USERS = {"vless": "VLessUser", "vmess": "VMessUser", "socks": "SocksUser", "http": "HTTPUser"}
_INTEGERS = {"int": (-1 << 63, 1 << 63), "int8": (-1 << 7, 1 << 7), "int16": (-1 << 15, 1 << 15),
             "int32": (-1 << 31, 1 << 31), "int64": (-1 << 63, 1 << 63), "uint8": (0, 1 << 8),
             "uint16": (0, 1 << 16), "uint32": (0, 1 << 32), "uint64": (0, 1 << 64)}


def _is_integer(value, kind):
    low, high = _INTEGERS[kind]
    return isinstance(value, int) and not isinstance(value, bool) and low <= value < high


def _check_port_list(value, where):
    if isinstance(value, int) and not isinstance(value, bool):
        if not 0 <= value < 1 << 32:
            raise Refused(f"{where}: invalid port {value}")
        return
    if not isinstance(value, str):
        raise Refused(f"{where}: cannot read {value!r} as ports")
    for part in value.split(","):
        part = part.strip()
        if not part:
            continue
        if not re.fullmatch(r"\d+(-\d+)?", part):
            raise Refused(f"{where}: invalid port range: {part}")
        if any(int(number) > 65535 for number in part.split("-")):
            raise Refused(f"common/net: invalid port range: {part}")


def _check_type(value, kind, where, context=None):
    """Raises `Refused` where Go's decoder would not read the value as the table's type."""
    if value is None or kind in ("object (interface{})", "type"):
        return
    wrong = Refused(f"json: cannot unmarshal {type(value).__name__} {value!r:.40} into {where} of type {kind}")
    kind = kind.removesuffix(" (network)")
    if kind in ("string", "address"):
        if not isinstance(value, str):
            raise wrong
    elif kind == "bool":
        if not isinstance(value, bool):
            raise wrong
    elif kind in _INTEGERS:
        if not _is_integer(value, kind):
            raise wrong
    elif kind == "float64":
        if not isinstance(value, (int, float)) or isinstance(value, bool):
            raise wrong
    elif kind == "int or range string":
        if isinstance(value, str):
            if value and not _RANGE.fullmatch(value):
                raise Refused(f"{where}: Invalid integer range: {value}")
        elif not _is_integer(value, "int32"):
            raise Refused(f"{where}: Invalid integer range: {value!r}")
    elif kind == "port list":
        _check_port_list(value, where)
    elif kind == "string or list":
        if not isinstance(value, str) and not (
                isinstance(value, list) and all(v is None or isinstance(v, str) for v in value)):
            raise Refused(f"unknown format of a string list: {value!r}")
    elif kind == "object (Duration)":
        if not isinstance(value, str) or not _DURATION.fullmatch(value):
            raise Refused(f"{where}: invalid duration: {value!r}")
    elif kind == "object (int16)":
        if not _is_integer(value, "int16"):
            raise wrong
    elif kind == "object (Bandwidth)":
        if not isinstance(value, str):
            raise wrong
    elif kind == "object (HostsWrapper)":
        if not isinstance(value, dict):
            raise wrong
        for name, address in value.items():
            if address is None:
                raise Crashed(f"panic: a null address of {name} in dns.hosts")
            if not isinstance(address, str) and not (
                    isinstance(address, list) and all(isinstance(item, str) for item in address)):
                raise Refused(f"invalid address of {name} in dns.hosts")
    elif kind.startswith("map of"):
        if not isinstance(value, dict):
            raise wrong
        inner = kind.partition("→")[2]
        for name, item in value.items():
            if kind.startswith("map of uint32") and not name.isdigit():
                raise wrong
            _check_type(item, inner, f"{where}.{name}", context)
    elif kind.startswith("list of "):
        if not isinstance(value, list):
            raise wrong
        inner = kind.removeprefix("list of ")
        for item in value:
            if inner == "string or object":
                if not isinstance(item, (str, dict)) and item is not None:
                    raise Refused(f"{where}: cannot read {item!r}")
            else:
                _check_type(item, inner, f"{where}[]", context)
    elif kind.startswith("object") or kind.startswith("*"):
        if not isinstance(value, dict):
            raise wrong
        table = re.fullmatch(r"object \((\w+)\)", kind)
        _check_members(value, _TYPES.get(table[1], table[1]) if table else context, where)


def _check_members(value, table, where):
    rows = _ROWS.get(table or "", {})
    for key, item in value.items():
        if kind := rows.get(key.lower()):
            _check_type(item, kind, f"{where}.{key}")


def _check_types(document):
    if not isinstance(document, dict):
        raise Refused("the document is not an object")
    _check_members(document, "document", "document")
    for outbound in _list(member(document, "outbounds"), "outbounds"):
        if not isinstance(outbound, dict):
            continue  # Refused by the decoder already.
        protocol = member(outbound, "protocol")
        settings = member(outbound, "settings")
        if settings is None or not isinstance(protocol, str):
            continue
        protocol = protocol.lower()
        table = _PROTOCOL_SETTINGS.get(protocol, f"outbound.settings({protocol})")
        _check_type(settings, "object", "outbound.settings", table)
        for list_name in ("vnext", "servers"):
            for server in _list(member(settings, list_name), list_name) if isinstance(settings, dict) else []:
                if isinstance(server, dict):
                    _check_type(member(server, "users"), f"list of object ({_USERS.get(protocol, 'User')})",
                                f"{list_name}.users")
    routing = member(document, "routing")
    for rule in _list(member(routing, "rules"), "rules"):
        _check_type(rule, "object", "routing.rules[]", "routing.rule")
    for balancer in _list(member(routing, "balancers"), "balancers"):
        strategy = member(balancer, "strategy")
        if str(member(strategy, "type") or "").lower() == "leastload":
            _check_type(member(strategy, "settings"), "object", "strategy.settings",
                        "balancer.strategy(leastLoad).settings")
    dns = member(document, "dns")
    for server in _list(member(dns, "servers"), "dns.servers") if isinstance(dns, dict) else []:
        if isinstance(server, dict):
            try:
                _check_members(server, "dns.server", "dns.servers[]")
            except Refused as refusal:
                raise Refused(f"infra/conf: failed to parse name server: {refusal}") from None


# What each part needs to build

def _check_fingerprint(value, reality=False):
    name = _text(value, "fingerprint").lower()
    if name and (name not in _FINGERPRINTS or reality and name in _NOT_FOR_REALITY):
        raise Refused(f'unknown "fingerprint": {name}')


def _check_reality(settings, network):
    if network not in _REALITY_NETWORKS:
        raise Refused("REALITY only supports RAW, XHTTP and gRPC for now.")
    if not isinstance(settings, dict) or not settings:
        raise Refused("empty realitySettings")
    for server_side in ("serverNames", "shortIds"):
        if member(settings, server_side):
            raise Refused(f'non-empty "{server_side}", please use "{server_side[:-1]}" instead')
    _check_fingerprint(member(settings, "fingerprint"), reality=True)
    key = _text(member(settings, "publicKey"), "publicKey") or _text(member(settings, "password"), "password")
    if not _is_key(key, 32):
        raise Refused(f'invalid "password": {key}')
    short_id = _text(member(settings, "shortId"), "shortId")
    if len(short_id) > 16 or len(short_id) % 2 or not re.fullmatch(r"[0-9a-fA-F]*", short_id):
        raise Refused(f'invalid "shortId": {short_id}')
    verify = _text(member(settings, "mldsa65Verify"), "mldsa65Verify")
    if verify and not _is_key(verify, 1952):
        raise Refused(f'invalid "mldsa65Verify": {verify}')
    spider = _text(member(settings, "spiderX"), "spiderX")
    if spider and not spider.startswith("/"):
        raise Refused(f'invalid "spiderX": {spider}')


def _network_of(stream):
    return _text(member(stream, "network"), "network", "tcp").lower() or "tcp"


def _check_stream(stream):
    network = _network_of(stream)
    if network in _REMOVED_NETWORKS:
        raise Refused(f"The feature {network} transport has been removed")
    if network not in _NETWORKS:
        raise Refused(f"Config: unknown transport protocol: {network}")
    security = _text(member(stream, "security"), "security").lower()
    if security == "xtls":
        raise Refused("The feature XTLS has been removed")
    if security not in _SECURITIES:
        raise Refused(f"Unknown security: {security}")
    if security == "reality":
        _check_reality(member(stream, "realitySettings"), network)
    tls = member(stream, "tlsSettings")
    if security == "tls":
        if member(tls, "allowInsecure") is True:
            raise Refused("The feature allowInsecure has been removed")
        _check_fingerprint(member(tls, "fingerprint"))
    finalmask = member(stream, "finalmask")
    for side in ("udp", "tcp"):
        for mask in _list(member(finalmask, side), side) if isinstance(finalmask, dict) else []:
            kind = _text(member(mask, "type"), "mask type")
            if kind.lower() not in _MASKS:
                raise Refused(f"unknown config id: {kind.lower()}")
            if kind.lower() == "salamander":
                _check_type(member(mask, "settings"), "object (Salamander)", f"finalmask.{side}[].settings")
    header = member(member(stream, "rawSettings") or member(stream, "tcpSettings"), "header")
    if header is not None and _text(member(header, "type"), "header type", "none").lower() not in ("none", "http"):
        raise Refused(f"unknown config id: {member(header, 'type').lower()}")
    if header is not None and _text(member(header, "type"), "header type").lower() == "http":
        _check_type(header, "object (Authenticator)", "rawSettings.header")
    if _has(stream, "network") and member(stream, "network") == "":
        raise Refused("Config: unknown transport protocol: ")
    sockopt = member(stream, "sockopt")
    if _text(member(sockopt, "domainStrategy"), "domainStrategy").lower() not in _DOMAIN_STRATEGIES:
        raise Refused(f"unsupported domain strategy: {member(sockopt, 'domainStrategy')}")
    if not isinstance(member(sockopt, "tcpFastOpen"), (bool, int, type(None))):
        raise Refused("tcpFastOpen: only boolean and integer value is acceptable")
    kcp = member(stream, "kcpSettings")
    if _has(kcp, "header") or _has(kcp, "seed"):
        raise Refused("The feature mkcp header & seed has been removed and migrated to finalmask/udp")
    xhttp = member(stream, "xhttpSettings") or member(stream, "splithttpSettings")
    if network in ("xhttp", "splithttp") and isinstance(xhttp, dict):
        mode = _text(member(xhttp, "mode"), "xhttp mode")
        if mode not in _XHTTP_MODES:
            raise Refused(f"unsupported mode: {mode}")
        if _has(xhttp, "extra") and not isinstance(member(xhttp, "extra"), dict):
            raise Refused(f"xhttp extra is not an object: {member(xhttp, 'extra')!r}")
        _check_type(member(xhttp, "extra"), "object (SplitHTTPConfig)", "xhttpSettings.extra")


def _one_server(settings, list_name, what):
    """The one server of a client's settings: the only member of its list, or the settings themselves."""
    if member(settings, "address") is not None:
        return settings
    servers = _list(member(settings, list_name), list_name)
    if len(servers) != 1:
        raise Refused(f'{what} settings: "{list_name}" should have one and only one member. Multiple endpoints in '
                      f'"{list_name}" should use multiple {what} outbounds and routing balancer instead')
    return servers[0]


def _check_encryption(encryption):
    if encryption == "none":
        return
    if not encryption:
        raise Refused('VLESS users: please add/set "encryption":"none" for every user')
    parts = encryption.split(".")
    if len(parts) < 4 or parts[0] != "mlkem768x25519plus" or parts[1] not in ("native", "xorpub", "random") or \
            parts[2] not in ("1rtt", "0rtt"):
        raise Refused(f'VLESS users: unsupported "encryption": {encryption}')
    long_parts = [part for part in parts[3:] if len(part) >= 20]
    if not long_parts:
        raise Crashed("panic: runtime error: slice bounds out of range")
    if not all(_is_key(part, 32) or _is_key(part, 1184) for part in long_parts):
        raise Refused(f'VLESS users: unsupported "encryption": {encryption}')
    first_long = next(i for i, part in enumerate(parts[3:]) if len(part) >= 20)
    padding = parts[3:][:first_long]
    if any(len(part) < 20 for part in parts[3 + first_long:]) or not all(
            re.fullmatch(r"\d+-\d+-\d+", part) for part in padding):
        raise Refused(f"invalid padding lenth/gap parameter: {padding[0] if padding else parts[-1]}")
    if parts[2] == "0rtt" and not _is_key(long_parts[0], 1184) and parts[1] == "native":
        raise Refused("mlkem: invalid encapsulation key length")


def _check_vless(settings):
    server = _one_server(settings, "vnext", "VLESS")
    if server is settings:
        user = settings
    else:
        if member(server, "address") is None:
            raise Refused("VLESS: a server without an address")
        users = _list(member(server, "users"), "VLESS users")
        if len(users) != 1:
            raise Refused('VLESS settings: "users" should have one and only one member')
        user = users[0]
    identity = _text(member(user, "id"), "VLESS id")
    if not (0 < len(identity.encode()) <= 30 or 32 <= len(identity) <= 36 and UUID.fullmatch(identity)):
        raise Refused(f"common/uuid: invalid UUID: {identity}")
    flow = _text(member(user, "flow"), "VLESS flow")
    if flow not in _FLOWS:
        raise Refused(f'VLESS users: "flow" doesn\'t support "{flow}" in this version')
    _check_encryption(_text(member(user, "encryption"), "VLESS encryption"))


def _check_vmess(settings):
    server = _one_server(settings, "vnext", "VMess")
    if member(server, "address") is None:
        raise Refused('VMess vnext: "address" is not set')
    users = [server] if server is settings else _list(member(server, "users"), "VMess users")
    if len(users) != 1:
        raise Refused('VMess vnext: "users" should have one and only one member')
    if not _text(member(users[0], "id"), "VMess id"):
        raise Refused("common/uuid: invalid UUID")


def _check_trojan(settings):
    server = _one_server(settings, "servers", "Trojan")
    if member(server, "address") is None:
        raise Refused("Trojan server address is not set.")
    if not _text(member(server, "password"), "password"):
        raise Refused("Trojan password is not specified.")


def _check_shadowsocks(settings):
    server = _one_server(settings, "servers", "Shadowsocks")
    if member(server, "address") is None:
        raise Refused("Shadowsocks server address is not set.")
    method = _text(member(server, "method"), "method").lower()
    if method not in _CIPHERS:
        raise Refused(f"unknown cipher method: {member(server, 'method')}")
    password = _text(member(server, "password"), "password")
    if not password and method not in ("none", "plain"):
        raise Refused("Shadowsocks password is not specified.")
    if size := _CIPHERS[method]:
        try:
            key = base64.b64decode(password, validate=True)
        except (binascii.Error, ValueError):
            raise Refused("decode key: illegal base64 data") from None
        if len(key) < size:
            raise Refused(f"bad key length {len(key)}")


def _check_hysteria(settings, stream):
    if member(settings, "version") != 2:
        raise Refused("version != 2")
    if member(settings, "address") is None:
        raise Crashed("panic: runtime error: invalid memory address or nil pointer dereference")
    if not isinstance(stream, dict) or _network_of(stream) != "hysteria":
        raise Refused("proxy/hysteria: not hysteria transport")
    hysteria = member(stream, "hysteriaSettings")
    if hysteria is not None and member(hysteria, "version") != 2:
        raise Refused("version != 2")
    idle = member(hysteria, "udpIdleTimeout")
    if idle and not 2 <= idle <= 600:
        raise Refused("UdpIdleTimeout must be between 2 and 600")


def _check_proxy_servers(settings, what):
    servers = _list(member(settings, "servers"), "servers")
    if member(settings, "address") is None and not servers:
        raise Refused(f"{what}: no server")
    for server in servers:
        if member(server, "address") is None:
            raise Crashed("panic: runtime error: invalid memory address or nil pointer dereference")


def _check_freedom(settings):
    if _text(member(settings, "domainStrategy"), "domainStrategy").lower() not in _DOMAIN_STRATEGIES:
        raise Refused(f"unsupported domain strategy: {member(settings, 'domainStrategy')}")
    redirect = _text(member(settings, "redirect"), "redirect")
    if redirect and not re.fullmatch(r".*:\d+", redirect):
        raise Refused(f"address {redirect}: missing port in address")
    if (fragment := member(settings, "fragment")) is not None:
        packets = _text(member(fragment, "packets"), "packets")
        if packets not in ("", "tlshello") and not _RANGE.fullmatch(packets):
            raise Refused(f"invalid range string: {packets}")
        for name in ("length", "interval"):
            value = member(fragment, name)
            if value is None:
                raise Refused(f"{name.capitalize()} can't be empty")
            if name == "length" and 0 in _range_ends(value)[:1]:
                raise Refused("LengthMin can't be 0")
    noises = _list(member(settings, "noises"), "noises")
    for noise in noises + ([member(settings, "noise")] if member(settings, "noise") is not None else []):
        if noise is None:
            raise Crashed("panic: runtime error: invalid memory address or nil pointer dereference")
        kind = _text(member(noise, "type"), "noise type").lower()
        if kind not in _NOISE_TYPES:
            raise Refused("Invalid packet, only rand/str/hex/base64 are supported")
        packet = member(noise, "packet")
        if kind == "rand" and isinstance(packet, str) and not _RANGE.fullmatch(packet):
            raise Refused(f"invalid range string: {packet}")
        if kind == "rand" and 0 in _range_ends(packet):
            raise Refused("rand lengthMin or lengthMax cannot be 0")


def _range_ends(value):
    """The ends of a number or a range text "a-b" as the core reads them; a text left out or empty reads as 0."""
    if isinstance(value, int) and not isinstance(value, bool):
        return [value]
    text = value if isinstance(value, str) else ""
    return [int(end) for end in text.split("-")] if _RANGE.fullmatch(text) else [0] if not text else []


def _check_blackhole(settings):
    response = member(settings, "response")
    if response is None:
        return
    kind = member(response, "type")
    if kind is None:
        raise Refused("type not found in JSON context")
    if str(kind).lower() not in ("none", "http"):
        raise Refused(f"unknown config id: {str(kind).lower()}")


def _check_mux(mux):
    if _text(member(mux, "xudpProxyUDP443"), "xudpProxyUDP443") not in ("", "reject", "allow", "skip"):
        raise Refused(f"unknown xudpProxyUDP443: {member(mux, 'xudpProxyUDP443')}")


def _check_outbound(outbound):
    protocol = _text(member(outbound, "protocol"), "protocol").lower()
    if protocol not in _PROTOCOLS:
        raise Refused(f"unknown config id: {protocol}")
    settings = member(outbound, "settings")
    stream = member(outbound, "streamSettings")
    if stream is not None:
        _check_stream(stream)
    if member(outbound, "mux") is not None:
        _check_mux(member(outbound, "mux"))
    settings = settings if settings is not None else {}
    if protocol == "vless":
        _check_vless(settings)
    elif protocol == "vmess":
        _check_vmess(settings)
    elif protocol == "trojan":
        _check_trojan(settings)
    elif protocol == "shadowsocks":
        _check_shadowsocks(settings)
    elif protocol == "hysteria":
        _check_hysteria(settings, stream)
    elif protocol in ("socks", "http"):
        _check_proxy_servers(settings, protocol)
    elif protocol == "freedom":
        _check_freedom(settings)
    elif protocol == "blackhole":
        _check_blackhole(settings)


def _check_address(text, geoip):
    if text.lower().startswith("geoip:"):
        if text[6:].lstrip("!").upper() not in geoip:
            raise Refused(f"geoip.dat has no {text}")
        return
    if text.lower().startswith("ext:"):
        return
    address, slash, mask = text.strip().partition("/")
    if address.startswith("[") and address.endswith("]"):
        address = address[1:-1]
    try:
        if "%" in address:
            raise ValueError(address)
        parsed = ipaddress.ip_address(address)
    except ValueError:
        raise Refused("common/geodata: unsupported address family") from None
    # An IPv4-mapped address is read as IPv4.
    bits = 32 if isinstance(parsed, ipaddress.IPv6Address) and parsed.ipv4_mapped else parsed.max_prefixlen
    if mask and not (mask.isdigit() and int(mask) <= bits):
        raise Refused(f"common/geodata: CIDR prefix length {mask} exceeds max {bits}")


def _check_domain(text, geosite):
    lowered = text.lower()
    if lowered.startswith("geosite:") and text[8:].partition("@")[0].upper() not in geosite:
        raise Refused(f"geosite.dat has no {text}")
    if lowered.startswith("regexp:") and (error := go_regexp_error(text[7:])):
        raise Refused(f"error parsing regexp: {error}")


def _check_rule(rule, geosite, geoip, balancer_tags):
    if not _text(member(rule, "outboundTag"), "outboundTag") and not _text(member(rule, "balancerTag"), "balancerTag"):
        raise Refused("neither outboundTag nor balancerTag is specified in routing rule")
    balancer = member(rule, "balancerTag")
    if balancer and not member(rule, "outboundTag") and balancer not in balancer_tags:
        raise Refused(f"balancer {balancer} not found")
    conditions = [key for key, value in rule.items() if key.lower() in _RULE_CONDITIONS and value not in (None, [], {})]
    if not conditions:
        raise Refused("app/router: this rule has no effective fields")
    for name in ("ip", "sourceIP", "source", "localIP"):
        for text in _strings(member(rule, name)):
            _check_address(text, geoip)
    for name in ("domain", "domains"):
        for text in _strings(member(rule, name)):
            _check_domain(text, geosite)


def _check_balancer(balancer, observed):
    tag = member(balancer, "tag")
    selector = member(balancer, "selector")
    if selector in (None, []):
        raise Refused(f"balancer {tag!r}: empty selector list")
    strategy = _text(member(member(balancer, "strategy"), "type"), "strategy type").lower()
    if strategy not in _BALANCER_STRATEGIES:
        raise Refused(f"unknown balancing strategy: {strategy}")
    if not observed and (strategy in ("leastping", "leastload") or member(balancer, "fallbackTag")):
        raise Refused("core: not all dependencies are resolved.")


def _check_dns_server(server, geosite, geoip):
    if server is None:
        raise Crashed("panic: runtime error: invalid memory address or nil pointer dereference")
    if isinstance(server, dict):
        address = member(server, "address")
        if address is None:
            raise Crashed("panic: runtime error: invalid memory address or nil pointer dereference")
        for text in _strings(member(server, "domains")):
            _check_domain(text, geosite)
        _check_client_ip(member(server, "clientIp"))
        for name in ("expectIPs", "expectedIPs", "unexpectedIPs"):
            for text in _strings(member(server, name)):
                _check_address(text, geoip)
    else:
        address = server
    if not isinstance(address, str):
        raise Refused(f"failed to parse name server: {address!r}")
    if "://" not in address and ":" in address:
        try:
            ipaddress.IPv6Address(address)
        except ValueError:
            raise Refused(f'parse "{address}": first path segment in URL cannot contain colon') from None


def _check_client_ip(value, required=False):
    try:
        if value or value == "" and required:
            ipaddress.ip_address(value)
    except ValueError:
        raise Refused(f"not an IP address:{value}") from None


def _check_fakedns(value):
    for pool in value if isinstance(value, list) else [value]:
        if not isinstance(pool, dict) or not isinstance(member(pool, "ipPool") or "", str) or not (
                member(pool, "poolSize") is None or _is_integer(member(pool, "poolSize"), "int64")):
            raise Refused("invalid fakedns config")


def _check_dns(dns, geosite, geoip):
    for server in _list(member(dns, "servers"), "DNS servers"):
        try:
            _check_dns_server(server, geosite, geoip)
        except Crashed:
            raise
        except Refused as refusal:
            raise Refused(f"infra/conf: failed to parse name server: {refusal}") from None
    _check_client_ip(member(dns, "clientIp"), required=True)
    hosts = member(dns, "hosts")
    for name in hosts if isinstance(hosts, dict) else []:
        if name.lower().startswith("geosite:"):
            _check_domain(name, geosite)


def check(document, geosite, geoip):
    """Raises `Refused` when the core would refuse the document, and `Crashed` when it would crash on it; `geosite`
    and `geoip` are the categories of its geo files."""
    _check_types(document)
    if member(document, "fakeDns") is not None:
        _check_fakedns(member(document, "fakeDns"))
    _check_dns(member(document, "dns"), geosite, geoip)
    tags = set()
    for outbound in _list(member(document, "outbounds"), "outbounds"):
        tag = member(outbound, "tag") or ""
        if tag and tag in tags:
            raise Refused(f"existing tag found: {tag}")
        tags.add(tag)
        try:
            _check_outbound(outbound)
        except Crashed:
            raise
        except Refused as refusal:
            raise Refused(f"failed to build outbound config with tag {tag} > {refusal}") from None
    routing = member(document, "routing")
    balancers = _list(member(routing, "balancers"), "balancers")
    observed = member(document, "observatory") is not None or member(document, "burstObservatory") is not None
    if member(document, "burstObservatory") is not None and not member(member(document, "burstObservatory"), "pingConfig"):
        raise Refused("BurstObservatory requires a valid pingConfig")
    for balancer in balancers:
        _check_balancer(balancer, observed)
    for rule in _list(member(routing, "rules"), "rules"):
        _check_rule(rule, geosite, geoip, {member(balancer, "tag") for balancer in balancers})


def unknown_keys(value, names_are_data=False):
    """The key names in a document that the core does not know, in document order."""
    found = []
    if isinstance(value, dict):
        for key, inner in value.items():
            if not names_are_data and key.lower() not in KNOWN_KEYS:
                found.append(key)
            found += unknown_keys(inner, key.lower() in _DATA_MAPS and not names_are_data)
    elif isinstance(value, list):
        for inner in value:
            found += unknown_keys(inner)
    return found
_CATEGORIES = set("C Cc Cf Co Cs L Ll Lm Lo Lt Lu M Mc Me Mn N Nd Nl No P Pc Pd Pe Pf Pi Po Ps S Sc Sk Sm So Z Zl Zp "
                  "Zs".split())
_SCRIPTS = set("""Adlam Ahom Anatolian_Hieroglyphs Arabic Armenian Avestan Balinese Bamum Bassa_Vah Batak Bengali Bhaiksuki
Bopomofo Brahmi Braille Buginese Buhid Canadian_Aboriginal Carian Caucasian_Albanian Chakma Cham Cherokee Chorasmian
Common Coptic Cuneiform Cypriot Cypro_Minoan Cyrillic Deseret Devanagari Dives_Akuru Dogra Duployan Egyptian_Hieroglyphs
Elbasan Elymaic Ethiopic Garay Georgian Glagolitic Gothic Grantha Greek Gujarati Gunjala_Gondi Gurmukhi Gurung_Khema Han
Hangul Hanifi_Rohingya Hanunoo Hatran Hebrew Hiragana Imperial_Aramaic Inherited Inscriptional_Pahlavi
Inscriptional_Parthian Javanese Kaithi Kannada Katakana Kawi Kayah_Li Kharoshthi Khitan_Small_Script Khmer Khojki
Khudawadi Kirat_Rai Lao Latin Lepcha Limbu Linear_A Linear_B Lisu Lycian Lydian Mahajani Makasar Malayalam Mandaic
Manichaean Marchen Masaram_Gondi Medefaidrin Meetei_Mayek Mende_Kikakui Meroitic_Cursive Meroitic_Hieroglyphs Miao Modi
Mongolian Mro Multani Myanmar Nabataean Nag_Mundari Nandinagari New_Tai_Lue Newa Nko Nushu Nyiakeng_Puachue_Hmong Ogham
Ol_Chiki Ol_Onal Old_Hungarian Old_Italic Old_North_Arabian Old_Permic Old_Persian Old_Sogdian Old_South_Arabian
Old_Turkic Old_Uyghur Oriya Osage Osmanya Pahawh_Hmong Palmyrene Pau_Cin_Hau Phags_Pa Phoenician Psalter_Pahlavi Rejang
Runic Samaritan Saurashtra Sharada Shavian Siddham SignWriting Sinhala Sogdian Sora_Sompeng Soyombo Sundanese Sunuwar
Syloti_Nagri Syriac Tagalog Tagbanwa Tai_Le Tai_Tham Tai_Viet Takri Tamil Tangsa Tangut Telugu Thaana Thai Tibetan
Tifinagh Tirhuta Todhri Toto Tulu_Tigalari Ugaritic Vai Vithkuqi Wancho Warang_Citi Yezidi Yi Zanabazar_Square""".split())
_POSIX_CLASSES = {"alnum", "alpha", "ascii", "blank", "cntrl", "digit", "graph", "lower", "print", "punct", "space",
                  "upper", "word", "xdigit"}
_REPEAT = re.compile(r"\{(\d+)(,(\d*))?\}")
_MOST_REPEATS = 1000


class _BadPattern(Exception):
    pass


class _GoRegexp:
    """Go's regexp/syntax parser with Perl flags, as far as telling what it refuses. The tree that it builds holds
    only the repetitions, each as (min, max, its content's repetitions)."""

    def __init__(self, pattern):
        self.s, self.at = pattern, 0

    def fail(self, message, start=None):
        raise _BadPattern(message if start is None else f"{message}: `{self.s[start:self.at]}`")

    def peek(self, text):
        return self.s.startswith(text, self.at)

    def parse(self):
        tree = self.alternation(0)
        if self.at < len(self.s):  # Only a ")" stops an alternation early.
            self.at += 1
            self.fail("unexpected )", self.at - 1)
        return tree

    def alternation(self, depth):
        tree = self.concatenation(depth)
        while self.peek("|"):
            self.at += 1
            tree += self.concatenation(depth)
        return tree

    def concatenation(self, depth):
        """The repetitions within, outermost first; an atom before a repetition operator is any of its items."""
        items, last = [], None  # `last`: the item that an operator would repeat, or None.
        last_repeat = None
        while self.at < len(self.s) and not self.peek("|") and not (self.peek(")") and depth):
            start = self.at
            if operator := self.repetition():
                low, high = operator
                if self.peek("?"):
                    self.at += 1
                if last_repeat is not None:
                    self.fail("invalid nested repetition operator", last_repeat)
                if last is None:
                    self.fail("missing argument to repetition operator", start)
                node = ("repeat", low, high, items.pop())
                if (low >= 2 or high >= 2) and not _repeat_is_valid([node], _MOST_REPEATS):
                    self.fail("invalid repeat count", start)
                items.append(node)
                last, last_repeat = node, start
                continue
            last_repeat = None
            atom = self.atom(depth)
            if atom is not None:
                items.append(atom)
                last = atom
        return items

    def repetition(self):
        """(min, max) of a repetition operator at this point, with max -1 for none, or None."""
        char = self.s[self.at]
        if char in "*+?":
            self.at += 1
            return {"*": (0, -1), "+": (1, -1), "?": (0, 1)}[char]
        if char == "{" and (match := _REPEAT.match(self.s, self.at)):
            start = self.at
            self.at = match.end()
            low = int(match[1])
            high = low if match[2] is None else (int(match[3]) if match[3] else -1)
            if low > _MOST_REPEATS or high > _MOST_REPEATS or 0 <= high < low:
                self.fail("invalid repeat count", start)
            return low, high
        return None

    def atom(self, depth):
        start, char = self.at, self.s[self.at]
        if char == "(":
            return self.group(depth)
        if char == ")":
            self.at += 1
            self.fail("unexpected )", start)
        if char == "[":
            self.char_class()
            return ("class",)
        if char == "\\":
            return self.escape_outside()
        self.at += 1
        return ("char",)

    def group(self, depth):
        start = self.at
        if self.peek("(?"):
            if self.peek("(?P<") or self.peek("(?<"):
                if self.peek("(?<=") or self.peek("(?<!"):
                    self.at = len(self.s)
                    self.fail("invalid named capture", start)
                name_at = self.s.index("<", self.at) + 1
                end = self.s.find(">", name_at)
                if end < 0 or not re.fullmatch(r"\w+", self.s[name_at:end]):
                    self.at = len(self.s) if end < 0 else end + 1
                    self.fail("invalid named capture", start)
                self.at = end + 1
            else:
                flags = re.compile(r"\(\?([imsU]*)(-([imsU]*))?([:)])").match(self.s, self.at)
                if not flags or flags[2] is not None and not flags[3]:
                    self.at = min(len(self.s), self.at + 3)
                    self.fail("invalid or unsupported Perl syntax", start)
                self.at = flags.end()
                if flags[4] == ")":
                    return None  # Flags alone: what stands before stays the last item.
        else:
            self.at += 1
        inner = self.alternation(depth + 1)
        if not self.peek(")"):
            self.fail("missing closing )", start)
        self.at += 1
        return ("group", inner)

    def char_class(self):
        start = self.at
        self.at += 1
        if self.peek("^"):
            self.at += 1
        first = True
        while first or not self.peek("]"):
            if self.at >= len(self.s):
                self.at = len(self.s)
                self.fail("missing closing ]", start)
            first = False
            if self.peek("[:") and (end := self.s.find(":]", self.at + 2)) >= 0:
                name = self.s[self.at + 2:end].removeprefix("^")
                named_at, self.at = self.at, end + 2
                if name not in _POSIX_CLASSES:
                    self.fail("invalid character class range", named_at)
                continue
            if self.peek("\\p") or self.peek("\\P"):
                self.unicode_class()
                continue
            if self.peek("\\") and self.s[self.at + 1:self.at + 2] in tuple("dDsSwW"):
                self.at += 2
                continue
            range_at = self.at
            low = self.class_char(start)
            if self.peek("-") and self.at + 1 < len(self.s) and self.s[self.at + 1] != "]":
                self.at += 1
                if self.class_char(start) < low:
                    self.fail("invalid character class range", range_at)
        self.at += 1

    def class_char(self, class_start):
        if self.at >= len(self.s):
            self.fail("missing closing ]", class_start)
        if self.peek("\\"):
            return self.escape()
        self.at += 1
        return ord(self.s[self.at - 1])

    def unicode_class(self):
        start = self.at
        self.at += 2
        if self.peek("{"):
            end = self.s.find("}", self.at)
            if end < 0:
                self.at = len(self.s)
                self.fail("invalid character class range", start)
            name, self.at = self.s[self.at + 1:end], end + 1
        else:
            if self.at >= len(self.s):
                self.fail("invalid character class range", start)
            name, self.at = self.s[self.at], self.at + 1
        name = name.removeprefix("^")
        if name != "Any" and name not in _CATEGORIES and name not in _SCRIPTS:
            self.fail("invalid character class range", start)

    def escape_outside(self):
        following = self.s[self.at + 1:self.at + 2]
        if following in ("A", "b", "B", "z"):
            self.at += 2
            return ("assertion",)
        if following == "C":
            self.at += 2
            self.fail("invalid escape sequence", self.at - 2)
        if following == "Q":
            end = self.s.find("\\E", self.at + 2)
            self.at = len(self.s) if end < 0 else end + 2
            return ("char",)
        if following in ("p", "P"):
            self.unicode_class()
            return ("class",)
        if following and following in "dDsSwW":
            self.at += 2
            return ("class",)
        self.escape()
        return ("char",)

    def escape(self):
        """The character of the escape at this point, which Go's parseEscape reads."""
        start = self.at
        self.at += 1
        if self.at >= len(self.s):
            self.fail("trailing backslash at end of expression")
        char = self.s[self.at]
        self.at += 1
        if ord(char) < 128 and not char.isalnum():
            return ord(char)
        octal = "01234567"
        if char == "0" or char in "1234567" and self.s[self.at:self.at + 1] in tuple(octal):
            value, count = int(char), 1
            while count < 3 and self.s[self.at:self.at + 1] and self.s[self.at] in octal:
                value, count, self.at = value * 8 + int(self.s[self.at]), count + 1, self.at + 1
            return value
        if char == "x":
            if self.peek("{"):
                self.at += 1
                digits = ""
                while self.at < len(self.s) and self.s[self.at] != "}":
                    if self.s[self.at] not in "0123456789abcdefABCDEF" or int(digits + self.s[self.at], 16) > 0x10FFFF:
                        self.at += 1
                        self.fail("invalid escape sequence", start)
                    digits += self.s[self.at]
                    self.at += 1
                if self.at >= len(self.s) or not digits:
                    self.fail("invalid escape sequence", start)
                self.at += 1
                return int(digits, 16)
            pair = self.s[self.at:self.at + 2]
            if len(pair) < 2 or not re.fullmatch(r"[0-9a-fA-F]{2}", pair):
                self.at = min(len(self.s), self.at + 2)
                self.fail("invalid escape sequence", start)
            self.at += 2
            return int(pair, 16)
        if char in "afnrtv":
            return ord(char)
        self.fail("invalid escape sequence", start)


def _repeat_is_valid(items, limit):
    for item in items:
        if item[0] == "repeat":
            _, low, high, inner = item
            most = low if high < 0 else high
            if most == 0:
                continue
            if most > limit:
                return False
            if not _repeat_is_valid([inner], limit // most):
                return False
        elif item[0] == "group" and not _repeat_is_valid(item[1], limit):
            return False
    return True


def go_regexp_error(pattern):
    """Why Go's regexp package would refuse the pattern, or None. Go takes RE2's syntax only: no look-around,
    back-references, possessive quantifiers, atomic groups, \\K, \\G, recursion or conditionals, and at most 1000
    repetitions, also when they nest."""
    try:
        _GoRegexp(pattern).parse()
    except _BadPattern as error:
        return str(error)
    return None
