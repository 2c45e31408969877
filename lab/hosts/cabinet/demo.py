"""The accounts of a fresh lab."""

import random
from datetime import date, timedelta

from .accounts import GIB, Account, Device, Plan, now

EMAIL = "demo@kivo.test"
PASSWORD = "demo-password"

# Model, platform, system version, user agent, name, country, and the hours since the first and the last visit.
_DEVICES = [
    ("Pixel 8", "Android", "15", "KivoVPN/0.4.60/Android/15", "Мой телефон", "RU", 2900, 0.1),
    ("iPhone 14", "iOS", "18.1", "Happ/3.2.1/ios", None, None, 1500, 27),
    ("BRAVIA 4K VH2", "Android TV", "12", "v2rayNG/1.9.16", None, "KZ", 4100, 1130),
]


def _devices():
    for number, (*details, first, last) in enumerate(_DEVICES, 1):
        yield Device(f"demo-device-{number}", *details, now() - timedelta(hours=first), now() - timedelta(hours=last))


def _traffic():
    """Thirty days: about 2.5 GB on a working day, twice that at a weekend, and one day away."""
    chance = random.Random(7)
    days = [date.today() - timedelta(days=ago) for ago in range(30)]
    traffic = {day: int(chance.lognormvariate(0, 0.35) * (5 if day.weekday() >= 5 else 2.5) * GIB) for day in days}
    return traffic | {days[18]: 0}


def demo_account():
    """Signs in by e-mail, and is who the user is at Google."""
    devices = {device.hwid: device for device in _devices()}
    plan = Plan("Семейный", now() + timedelta(days=47), 5, 200 * GIB, _traffic(), devices)
    return Account(EMAIL, True, PASSWORD, balance_kopeks=35000, plan=plan)


def telegram_account():
    """Who the user is in Telegram; so linking Telegram to the demo account leads to a merge."""
    return Account(telegram="kivo_demo", plan=Plan(device_limit=2))
