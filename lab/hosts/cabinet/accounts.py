"""The cabinet's records."""

import dataclasses
import itertools
import secrets
from datetime import date, datetime, timedelta, timezone
from typing import Optional

from ...profile import OPERATOR

GIB = 1 << 30
_DAYS_SINCE_REFILL = 13

_ids = itertools.count(1001)


def now():
    return datetime.now(timezone.utc).replace(microsecond=0)


@dataclasses.dataclass
class Device:
    hwid: str
    model: Optional[str] = None
    platform: Optional[str] = None
    os_version: Optional[str] = None
    user_agent: Optional[str] = None
    name: Optional[str] = None
    country: Optional[str] = "RU"  # None for one that came through the VPN.
    first_seen: datetime = dataclasses.field(default_factory=now)
    last_seen: datetime = dataclasses.field(default_factory=now)


@dataclasses.dataclass(eq=False)
class Plan:
    """An account's subscription, which the subscription host serves under `link`."""

    tariff: Optional[str] = None  # None for a trial.
    ends: datetime = dataclasses.field(default_factory=lambda: now() + timedelta(days=3))
    device_limit: int = 1
    traffic_limit: int = 10 * GIB
    traffic: dict = dataclasses.field(default_factory=dict)  # Bytes by date.
    devices: dict = dataclasses.field(default_factory=dict)  # By hwid.
    secret: str = dataclasses.field(default_factory=secrets.token_urlsafe)
    id: int = dataclasses.field(default_factory=lambda: next(_ids))

    @property
    def path(self):
        return f"/sub/{self.secret}"

    @property
    def link(self):
        return f"https://{OPERATOR['subscriptionHost']}{self.path}"

    @property
    def usage(self):
        """As the subscription host reports it."""
        refilled = date.today() - timedelta(days=_DAYS_SINCE_REFILL)
        used = sum(count for day, count in self.traffic.items() if day >= refilled)
        return {"upload": 0, "download": used, "total": self.traffic_limit, "expire": int(self.ends.timestamp())}

    def admit(self, hwid, headers):
        """Notes a device's visit, unless it is a new one and there is no place left."""
        if hwid not in self.devices:
            if len(self.devices) >= self.device_limit:
                return False
            details = map(headers.get, ("x-device-model", "x-device-os", "x-ver-os", "user-agent"))
            self.devices[hwid] = Device(hwid, *details)
        self.devices[hwid].last_seen = now()
        return True

    def pay(self, days=30):
        self.ends = max(self.ends, now()) + timedelta(days=days)


@dataclasses.dataclass(eq=False)
class Account:
    email: Optional[str] = None
    email_verified: bool = False
    password: Optional[str] = None
    telegram: Optional[str] = None  # The user name there.
    balance_kopeks: int = 0
    plan: Plan = dataclasses.field(default_factory=Plan)
    invites_made: int = 0
    id: int = dataclasses.field(default_factory=lambda: next(_ids))
