"""What a real Xray core refuses in a document, and which key names it knows.

Facts read from the core's own parser; no more. One outbound, rule or balancer that fails to build fails the whole
document. A key that the core does not know is ignored without a word, and key names match whatever their case.
"""

import base64
import binascii
import ipaddress
import re
from pathlib import Path

KNOWN_KEYS = {
    line.lower() for line in Path(__file__).with_name("xray_keys.txt").read_text().splitlines()
    if line and not line.startswith("#")
} | {"autosystemwfpblockleak"}  # The lab's core stands in for one that a release may ship, which knows it.

# Objects whose member names are data, such as the headers of a request or the levels of a policy.
_DATA_MAPS = {"levels", "headers", "hosts", "attrs"}

_NETWORKS = {"raw", "tcp", "xhttp", "splithttp", "kcp", "mkcp", "grpc", "ws", "websocket", "httpupgrade", "hysteria"}
_REMOVED_NETWORKS = {"h2", "h3", "http", "quic"}
_SECURITIES = {"", "none", "tls", "reality"}
_REALITY_NETWORKS = {"raw", "tcp", "xhttp", "splithttp", "grpc"}
_FINGERPRINTS = {"chrome", "firefox", "safari", "ios", "android", "edge", "360", "qq", "random", "randomized",
                 "randomizednoalpn", "unsafe"}
_UTLS_NAME = re.compile(r"hello[a-z0-9_]+")
_NOT_FOR_REALITY = {"unsafe", "hellogolang"}
_FLOWS = {"", "xtls-rprx-vision", "xtls-rprx-vision-udp443"}
_ENCRYPTION = re.compile(r"mlkem768x25519plus\.(native|xorpub|random)\.(1rtt|0rtt)\..+")
UUID = re.compile(r"[0-9a-f]{8}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{4}-?[0-9a-f]{12}", re.IGNORECASE)
_XHTTP_MODES = {"", "auto", "packet-up", "stream-up", "stream-one"}
_BALANCER_STRATEGIES = {"", "random", "roundrobin", "leastping", "leastload"}


class Refused(Exception):
    """The reason why the core would not start on a document."""


def member(value, name):
    """A member of an object, matched whatever its case, as the core reads it."""
    if isinstance(value, dict):
        for key, found in value.items():
            if key.lower() == name.lower():
                return found
    return None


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


def _is_key(text, size):
    """Unpadded URL-safe Base64 of `size` bytes."""
    try:
        return "=" not in text and len(base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))) == size
    except (binascii.Error, ValueError):
        return False


def _check_fingerprint(value, what, reality=False):
    name = _text(value, what).lower()
    known = name in _FINGERPRINTS or _UTLS_NAME.fullmatch(name)
    if name and (not known or reality and name in _NOT_FOR_REALITY):
        raise Refused(f"unknown {what}: {value}")


def _check_reality(settings, network):
    if network not in _REALITY_NETWORKS:
        raise Refused(f"REALITY is not for the transport {network}")
    if not isinstance(settings, dict) or not settings:
        raise Refused("empty realitySettings")
    for server_side in ("serverNames", "shortIds"):
        if member(settings, server_side) is not None:
            raise Refused(f"realitySettings of a client holds {server_side}")
    _check_fingerprint(member(settings, "fingerprint"), "REALITY fingerprint", reality=True)
    key = _text(member(settings, "publicKey"), "publicKey") or _text(member(settings, "password"), "password")
    if not _is_key(key, 32):
        raise Refused(f"invalid REALITY publicKey: {key!r}")
    short_id = _text(member(settings, "shortId"), "shortId")
    if len(short_id) > 16 or not re.fullmatch(r"[0-9a-fA-F]*", short_id):
        raise Refused(f"invalid REALITY shortId: {short_id}")
    verify = _text(member(settings, "mldsa65Verify"), "mldsa65Verify")
    if verify and not _is_key(verify, 1952):
        raise Refused("invalid REALITY mldsa65Verify")
    spider = _text(member(settings, "spiderX"), "spiderX")
    if spider and not spider.startswith("/"):
        raise Refused(f"invalid REALITY spiderX: {spider}")


def _check_stream(stream):
    network = _text(member(stream, "network"), "network", "tcp").lower()
    if network in _REMOVED_NETWORKS:
        raise Refused(f"the transport {network} is a removed feature")
    if network not in _NETWORKS:
        raise Refused(f"unknown transport protocol: {network}")
    security = _text(member(stream, "security"), "security").lower()
    if security == "xtls":
        raise Refused("the security xtls is removed")
    if security not in _SECURITIES:
        raise Refused(f"unknown security: {security}")
    if security == "reality":
        _check_reality(member(stream, "realitySettings"), network)
    if security == "tls":
        tls = member(stream, "tlsSettings")
        if member(tls, "allowInsecure") is not None:
            raise Refused("allowInsecure is no longer accepted")
        _check_fingerprint(member(tls, "fingerprint"), "TLS fingerprint")
    if network in ("xhttp", "splithttp"):
        xhttp = member(stream, "xhttpSettings") or member(stream, "splithttpSettings")
        mode = _text(member(xhttp, "mode"), "xhttp mode")
        if mode not in _XHTTP_MODES:
            raise Refused(f"unsupported xhttp mode: {mode}")
        if isinstance(xhttp, dict) and any(key.lower() == "extra" for key in xhttp):
            if not isinstance(member(xhttp, "extra"), dict):
                raise Refused(f"xhttp extra is not an object: {member(xhttp, 'extra')!r}")


def _check_vless(settings):
    servers = _list(member(settings, "vnext"), "VLESS vnext")
    if len(servers) != 1:
        raise Refused(f"VLESS needs exactly one vnext, not {len(servers)}")
    users = _list(member(servers[0], "users"), "VLESS users")
    if len(users) != 1:
        raise Refused(f"VLESS needs exactly one user, not {len(users)}")
    user = users[0]
    identity = _text(member(user, "id"), "VLESS id")
    if not (0 < len(identity) <= 30 or 32 <= len(identity) <= 36 and UUID.fullmatch(identity)):
        raise Refused("invalid VLESS id")
    flow = _text(member(user, "flow"), "VLESS flow")
    if flow not in _FLOWS:
        raise Refused(f"unknown VLESS flow: {flow}")
    encryption = _text(member(user, "encryption"), "VLESS encryption")
    if encryption != "none" and not _ENCRYPTION.fullmatch(encryption):
        raise Refused(f"unsupported VLESS encryption: {encryption!r}")


def _check_outbound(outbound):
    tag = member(outbound, "tag")
    try:
        if member(outbound, "streamSettings") is not None:
            _check_stream(member(outbound, "streamSettings"))
        if _text(member(outbound, "protocol"), "protocol").lower() == "vless":
            _check_vless(member(outbound, "settings"))
    except Refused as refusal:
        raise Refused(f"outbound {tag!r}: {refusal}") from None


def _check_address(text, geoip):
    if text.lower().startswith("geoip:"):
        if text[6:].lstrip("!").upper() not in geoip:
            raise Refused(f"geoip.dat has no {text}")
        return
    if text.lower().startswith("ext:"):
        return
    address, slash, mask = text.partition("/")
    try:
        parsed = ipaddress.ip_address(address)
    except ValueError:
        raise Refused(f"invalid IP: {text}") from None
    # An IPv4-mapped address is read as IPv4.
    bits = 32 if isinstance(parsed, ipaddress.IPv6Address) and parsed.ipv4_mapped else parsed.max_prefixlen
    if slash and not (mask.isdigit() and int(mask) <= bits):
        raise Refused(f"invalid network mask for router: {mask}")


def _check_domain(text, geosite, regexps=True):
    if text.lower().startswith("geosite:") and text[8:].upper() not in geosite:
        raise Refused(f"geosite.dat has no {text}")
    if regexps and text.startswith("regexp:") and (error := go_regexp_error(text[7:])):
        raise Refused(f"invalid regexp {text[7:]}: {error}")


def _check_rule(rule, geosite, geoip):
    try:
        for name in ("ip", "sourceIP", "source"):
            for text in _list(member(rule, name), name):
                _check_address(_text(text, name), geoip)
        for text in _list(member(rule, "domain"), "domain"):
            _check_domain(_text(text, "domain"), geosite)
    except Refused as refusal:
        raise Refused(f"invalid field rule: {refusal}") from None


def _check_balancer(balancer):
    tag = member(balancer, "tag")
    if not _list(member(balancer, "selector"), "selector"):
        raise Refused(f"balancer {tag!r} has an empty selector")
    strategy = _text(member(member(balancer, "strategy"), "type"), "strategy type")
    if strategy.lower() not in _BALANCER_STRATEGIES:
        raise Refused(f"balancer {tag!r}: unknown strategy {strategy}")


def _check_dns(dns, geosite, geoip):
    for server in _list(member(dns, "servers"), "DNS servers"):
        for text in _list(member(server, "domains"), "DNS domains"):
            _check_domain(_text(text, "DNS domains"), geosite, regexps=False)
        for text in _list(member(server, "expectIPs"), "expectIPs"):
            _check_address(_text(text, "expectIPs"), geoip)


def check(document, geosite, geoip):
    """Raises `Refused` when the core would refuse the document; `geosite` and `geoip` are the categories of its
    geo files."""
    _check_dns(member(document, "dns"), geosite, geoip)
    for outbound in _list(member(document, "outbounds"), "outbounds"):
        _check_outbound(outbound)
    routing = member(document, "routing")
    for rule in _list(member(routing, "rules"), "rules"):
        _check_rule(rule, geosite, geoip)
    for balancer in _list(member(routing, "balancers"), "balancers"):
        _check_balancer(balancer)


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


def go_regexp_error(pattern):
    """Why Go's regexp package would refuse the pattern, or None. Go takes RE2's syntax only: no look-around,
    back-references, possessive quantifiers, atomic groups, \\K, \\G, recursion or conditionals."""
    at, depth, repeated_at = 0, 0, None  # Where the repetition that the last item ends with begins.
    can_repeat = lazy = False
    while at < len(pattern):
        char = pattern[at]
        if repetition := _repetition_at(pattern, at):
            if repeated_at is not None and not lazy and char == "?":
                lazy, at = True, at + 1
                continue
            if repeated_at is not None:
                return f"invalid nested repetition operator: {pattern[repeated_at : at + len(repetition)]}"
            if not can_repeat:
                return f"missing argument to repetition operator: {repetition}"
            repeated_at, lazy, at = at, False, at + len(repetition)
            continue
        repeated_at, lazy = None, False
        if char == "\\":
            following = pattern[at + 1 : at + 2]
            if not following:
                return "trailing backslash at end of expression"
            if following in "123456789" or following in "kKG":
                return f"invalid escape sequence: \\{following}"
            if following == "Q":
                end = pattern.find("\\E", at + 2)
                at = len(pattern) if end < 0 else end + 2
            elif following in "pP" and pattern[at + 2 : at + 3] == "{":
                at = pattern.find("}", at) + 1 or len(pattern)
            else:
                at += 2
            can_repeat = True
        elif char == "[":
            at = _class_end(pattern, at)
            if at < 0:
                return "missing closing ]"
            can_repeat = True
        elif char == "(":
            if pattern.startswith("(?", at):
                group = re.match(r"\(\?(P?<\w+>|[imsU-]*[:)])", pattern[at:])
                if not group:
                    return f"invalid or unsupported Perl syntax: {pattern[at : at + 3]}"
                if group[0].endswith(")"):  # Flags alone: nothing to repeat, no group opened.
                    at, can_repeat = at + len(group[0]), False
                    continue
                at += len(group[0])
            else:
                at += 1
            depth, can_repeat = depth + 1, False
        elif char == ")":
            if depth == 0:
                return "unexpected )"
            depth, can_repeat, at = depth - 1, True, at + 1
        else:
            can_repeat, at = char != "|", at + 1
    return "missing closing )" if depth else None


def _repetition_at(pattern, at):
    if pattern[at] in "*+?":
        return pattern[at]
    if braces := re.match(r"\{\d+(,\d*)?\}", pattern[at:]):
        return braces[0]
    return ""


def _class_end(pattern, at):
    """The index after the character class that opens at `at`, or -1."""
    at += 1
    if pattern[at : at + 1] == "^":
        at += 1
    if pattern[at : at + 1] == "]":
        at += 1
    while at < len(pattern):
        if pattern[at] == "\\":
            at += 2
        elif pattern.startswith("[:", at) and (end := pattern.find(":]", at + 2)) > 0:
            at = end + 2
        elif pattern[at] == "]":
            return at + 1
        else:
            at += 1
    return -1
