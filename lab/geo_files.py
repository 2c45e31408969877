"""Small geosite.dat and geoip.dat files in the core's own Protocol Buffers format."""

import ipaddress
from pathlib import Path

SITES = {
    "private": ["domain:lan", "full:localhost"],
    "category-ru": ["keyword:domestic", "domain:xn--p1ai"],
    "category-ads": ["domain:ads.test", "keyword:banner"],
    "youtube": ["domain:video.test", r"regexp:^cdn\d+\.stream\.test$"],
    "telegram": ["domain:messenger.test"],
    "github": ["domain:code.test"],
    "steam": ["domain:games.test"],
    "torrent": ["keyword:tracker"],
}

# A real file also counts the documentation ranges as private. Here they are the internet.
ADDRESSES = {
    "private": ["10.0.0.0/8", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12", "192.168.0.0/16",
                "::1/128", "fc00::/7", "fe80::/10"],
    "direct": ["198.51.100.240/28"],
}

_DOMAIN_KINDS = ["keyword", "regexp", "domain", "full"]


def _varint(value):
    encoded = bytearray()
    while value > 0x7F:
        encoded.append(value & 0x7F | 0x80)
        value >>= 7
    return bytes(encoded) + bytes([value])


def _number_field(number, value):
    return _varint(number << 3) + _varint(value)


def _bytes_field(number, payload):
    return _varint(number << 3 | 2) + _varint(len(payload)) + payload


def _domain(entry):
    kind, value = entry.split(":", 1)
    return _number_field(1, _DOMAIN_KINDS.index(kind)) + _bytes_field(2, value.encode())


def _range(entry):
    network = ipaddress.ip_network(entry)
    return _bytes_field(1, network.network_address.packed) + _number_field(2, network.prefixlen)


def _read_varint(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        value |= (byte & 0x7F) << shift
        at, shift = at + 1, shift + 7
        if byte < 0x80:
            return value, at


def _fields(data):
    """The fields of one message as (number, value): an integer, or the bytes of a length-delimited field."""
    at = 0
    while at < len(data):
        key, at = _read_varint(data, at)
        if key & 7 == 0:
            value, at = _read_varint(data, at)
        elif key & 7 == 2:
            size, at = _read_varint(data, at)
            value, at = data[at : at + size], at + size
        else:
            raise ValueError(f"field type {key & 7} is not used in geo files")
        yield key >> 3, value


def category_names(path: Path):
    """The names of the categories that a geo file holds, in upper case as the core reads them; none for no file."""
    try:
        data = path.read_bytes()
    except FileNotFoundError:
        return set()
    entries = (entry for number, entry in _fields(data) if number == 1)
    return {next(value for number, value in _fields(entry) if number == 1).decode().upper() for entry in entries}


def _categories(categories, encode):
    return b"".join(
        _bytes_field(1, _bytes_field(1, name.upper().encode()) + b"".join(_bytes_field(2, encode(e)) for e in entries))
        for name, entries in categories.items()
    )


def write_geo_files(folder: Path):
    (folder / "geosite.dat").write_bytes(_categories(SITES, _domain))
    (folder / "geoip.dat").write_bytes(_categories(ADDRESSES, _range))


def write_large_geo_files(folder: Path, size):
    """The same, with some `size` bytes of further sites in the categories that the demo subscription's rules name."""
    count = size // 2 // len(_bytes_field(2, _domain("domain:site-0000000.example")))
    more = [f"domain:site-{n:07}.example" for n in range(count)]
    sites = SITES | {name: SITES[name] + more for name in ("category-ru", "category-ads")}
    (folder / "geosite.dat").write_bytes(_categories(sites, _domain))
