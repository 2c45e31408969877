"""Signs updates as the operator would, with the key that the lab's build trusts."""

import hashlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, utils

from .paths import CACHE


def sign(data, key=None):
    """ECDSA P-256 over SHA-256, as r and s in hexadecimal."""
    key = key or serialization.load_pem_private_key((CACHE / "lab-update-key.pem").read_bytes(), None)
    return "%064x%064x" % utils.decode_dss_signature(key.sign(data, ec.ECDSA(hashes.SHA256())))


def file_list(version, files):
    """The update file list for contents by name."""
    entries = (f"{hashlib.sha256(data).hexdigest()} {len(data)} {name}\n" for name, data in files.items())
    return f"kivovpn-update 1\nversion {version}\n{''.join(entries)}".encode()
