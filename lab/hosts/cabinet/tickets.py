"""Secrets that stand for something for a while: tokens, codes and links."""

import secrets
import time

_CODE_ALPHABET = "ABCDEFGHJKMNPQRSTUVWXYZ23456789"


def spoken_code():
    return "".join(secrets.choice(_CODE_ALPHABET) for _ in range(8))


class Tickets:
    def __init__(self, lifetime, make_key=secrets.token_hex):
        self.lifetime = lifetime  # In seconds.
        self._make_key = make_key
        self._issued = {}

    def issue(self, value):
        key = self._make_key()
        self._issued[key] = (value, time.monotonic() + self.lifetime)
        return key

    def get(self, key):
        value, end = self._issued.get(key, (None, 0))
        return value if time.monotonic() < end else None

    def take(self, key):
        """As `get`, but the ticket is used up."""
        value = self.get(key)
        self._issued.pop(key, None)
        return value

    def revoke(self, value):
        self._issued = {key: entry for key, entry in self._issued.items() if entry[0] is not value}
