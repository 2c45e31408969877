"""Invites, the grants that they are redeemed for, and the sealed server lists that a grant gets."""

import base64
import dataclasses
import hashlib
import json
import os
import secrets

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

from ...profile import OPERATOR
from .accounts import Plan
from .api import Refusal, endpoint

_INVITES_AN_HOUR = 10


@dataclasses.dataclass
class Grant:
    plan: Plan
    hwid: str
    device_key: bytes  # The public half.
    revoked: bool = False


def seal(plain, device_key):
    """The sender's one-time key, a nonce, and AES-GCM under a key that only this device can derive."""
    sender = X25519PrivateKey.generate()
    sender_key = sender.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
    secret = sender.exchange(X25519PublicKey.from_public_bytes(device_key))
    key = HKDF(hashes.SHA256(), 32, sender_key + device_key, OPERATOR["grantLabel"].encode()).derive(secret)
    nonce = os.urandom(12)
    return base64.b64encode(sender_key + nonce + AESGCM(key).encrypt(nonce, plain, None)).decode()


def _invited_to(plan):
    if not plan:
        raise Refusal(404, "Invalid or expired code")
    return plan


@endpoint("POST", "app/invite", bearer=True)
def create(cabinet, account):
    account.invites_made += 1
    if account.invites_made > _INVITES_AN_HOUR:
        raise Refusal(429, "Too many requests")
    code = cabinet.invites.issue(account.plan)
    link = cabinet.page(f"invite/{code}")
    return {"code": f"{code[:4]}-{code[4:]}", "link": link, "expires_in": cabinet.invites.lifetime}


@endpoint("POST", "app/invite/check", body={"code": str})
def check(cabinet, code):
    return {"subscription": hashlib.sha256(_invited_to(cabinet.invites.get(code)).secret.encode()).hexdigest()}


@endpoint("POST", "app/invite/redeem", body={"code": str, "hwid": str, "device_key": str})
def redeem(cabinet, code, hwid, device_key):
    try:
        key = base64.b64decode(device_key, validate=True)
        X25519PublicKey.from_public_bytes(key)
    except ValueError:
        raise Refusal(422, [{"msg": "device_key is no X25519 key in Base64"}]) from None
    grant = secrets.token_urlsafe()
    cabinet.grants[grant] = Grant(_invited_to(cabinet.invites.take(code)), hwid, key)
    return {"grant": grant}


@endpoint("POST", "app/servers", body={"grant": str})
def servers(cabinet, grant):
    if not (grant := cabinet.grants.get(grant)):
        raise Refusal(401, "Invalid grant")
    if grant.revoked:
        raise Refusal(403, "Access revoked")
    host = cabinet.lab.hosts.subscription
    if grant.plan.admit(grant.hwid, cabinet.requests[-1].headers):
        headers = host.account_headers(grant.plan.usage)
        inner = {"status": 200, "headers": headers, "body": host.body(), "json": json.dumps(host.templates)}
    else:
        inner = {"status": 403, "headers": {"x-hwid-max-devices-reached": ["true"]}}
    return {"sealed": seal(json.dumps(inner).encode(), grant.device_key)}
