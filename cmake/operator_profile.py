"""Checks an operator profile and turns it into the header common/operator_profile.h.

Usage: operator_profile.py PROFILE.json HEADER.h

The profile's member "subscriptionHost" becomes `kivo::operator_profile::kSubscriptionHost`, and so on.
"""

import ipaddress
import json
import os
import re
import sys
from pathlib import Path

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ec

# In place of a public key, the lab's profile names a key pair that is made on this machine and never committed.
LAB_KEY = "lab"


def lab_private_key():
    """The path of the lab's update-signing key (PEM), made on first use."""
    path = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "kivovpn" / "lab-update-key.pem"
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        draft = path.with_suffix(f".{os.getpid()}")
        draft.write_bytes(ec.generate_private_key(ec.SECP256R1()).private_bytes(
            serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))
        try:
            os.link(draft, path)
        except FileExistsError:
            pass  # Another build was faster.
        draft.unlink()
    return path


def public_point(private_key_path):
    """The public half of a P-256 key as a profile holds it: X then Y, in hexadecimal."""
    key = serialization.load_pem_private_key(Path(private_key_path).read_bytes(), None).public_key()
    return key.public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)[1:].hex()


# Each kind of value is a function that refuses a wrong one and gives the C++ initialiser of a right one.

def text(pattern, description):
    def convert(value):
        if not isinstance(value, str) or not re.fullmatch(pattern, value):
            raise ValueError(f"must be {description}")
        return json.dumps(value, ensure_ascii=False)
    return convert


def label(length):
    return text(rf"[ -~]{{{length}}}", f"{length} ASCII characters")


def list_of(kind, count=None):
    def convert(value):
        if not isinstance(value, list) or count not in (None, len(value)):
            raise ValueError("must be a list" + (f" of {count}" if count else ""))
        return f"std::array<const char*, {len(value)}>{{{', '.join(map(kind, value))}}}"
    return convert


def ipv4(value):
    return json.dumps(str(ipaddress.IPv4Address(str(value))))


def public_key(value):
    point = bytes.fromhex(public_point(lab_private_key()) if value == LAB_KEY else str(value))
    ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), b"\x04" + point)
    blob = b"ECS1" + (32).to_bytes(4, "little") + point  # BCRYPT_ECCKEY_BLOB
    return f"std::array<unsigned char, {len(blob)}>{{{', '.join(map(str, blob))}}}"


host = text(r"[a-z0-9-]+(\.[a-z0-9-]+)+", "a host name in lower case")
https_url = text(r"https://[^\s/]+/\S*", "an https address with a path")
https_folder = text(r"https://[^\s/]+/(\S*/)?", "an https address that ends in a slash")
endpoint = text(r"\d+\.\d+\.\d+\.\d+:\d+", "an IPv4 address and a port")
server_link = text(r"(vless|hysteria2|hy2)://\S+", "a server link")

VALUES = {
    # The operator's own services
    "subscriptionHost": host,
    "cabinetHost": host,
    "supportUrl": https_url,
    "shopUrl": https_url,
    "botUrl": https_url,
    "fallbackServers": list_of(server_link),
    "deviceIdPrefix": label(8),
    "grantLabel": label(14),
    # Updates
    "updateHost": host,
    "updateAddress": ipv4,
    "updateMirror": https_folder,
    "installerLabel": label(17),
    "updatePublicKey": public_key,
    # Public services
    "messengerHosts": list_of(host, 2),
    "oauthHost": host,
    "happStoreUrl": https_url,
    "incyStoreUrl": https_url,
    "traceHost": host,
    "traceAddresses": list_of(ipv4, 2),
    "echoUrls": list_of(https_url, 3),
    "connectivityHost": host,
    "dnsAddresses": list_of(ipv4, 2),
    "dnsOverHttpsUrls": list_of(https_url, 2),
    "presenceEndpoints": list_of(endpoint, 3),
    "domesticSites": list_of(https_url, 3),
    "foreignSites": list_of(https_url, 3),
    "selfTestHosts": list_of(host, 4),
}


def header(profile):
    """The header's text. Raises ValueError naming every member that is missing, unknown or malformed."""
    lines = []
    problems = [f'"{name}" is not a value of the profile' for name in profile if name not in VALUES]
    for name, kind in VALUES.items():
        try:
            lines.append(f"inline constexpr auto k{name[0].upper()}{name[1:]} = {kind(profile[name])};\n")
        except KeyError:
            problems.append(f'"{name}" is missing')
        except ValueError as error:
            problems.append(f'"{name}": {error}')
    if problems:
        raise ValueError("; ".join(problems))
    return f"#pragma once\n\n#include <array>\n\nnamespace kivo::operator_profile {{\n{''.join(lines)}}}\n"


def main(source, target):
    try:
        content = header(json.loads(source.read_text(encoding="utf-8")))
    except (OSError, ValueError) as error:
        sys.exit(f"Operator profile {source}: {error}")
    if not target.exists() or target.read_text(encoding="utf-8") != content:
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(content, encoding="utf-8")


if __name__ == "__main__":
    main(*map(Path, sys.argv[1:]))
