"""Another program of the user's, which goes to the internet."""

import urllib.request

from .profile import TRACE_URL

INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"


def system_proxy(lab):
    settings = lab.wine.registry.read(INTERNET_SETTINGS)
    return settings["ProxyServer"] if settings.get("ProxyEnable") else None


def fetch(url, proxy=None):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({"https": proxy} if proxy else {}))
    with opener.open(url, timeout=10) as answer:
        return answer.read()


def exit_address(proxy=None):
    """The address that a site sees."""
    return dict(line.split("=") for line in fetch(TRACE_URL, proxy).decode().splitlines())["ip"]
