"""Windows Firewall's rules, as win32/firewall_policy.cpp keeps them."""

import shutil

from .paths import TOOLS


class Firewall:
    def __init__(self, wine):
        self._record = wine.drive / "firewall.txt"
        self._fault = wine.drive / "firewall.fail"
        shutil.copy(TOOLS / "firewall_policy.dll", wine.system_dir / "hnetcfg.dll")

    @property
    def rules(self):
        """Each rule as the properties that were set on it."""
        lines = self._record.read_text().splitlines() if self._record.exists() else []
        return [dict(pair.split("=", 1) for pair in line.split("|") if pair) for line in lines]

    def add(self, name):
        with self._record.open("a") as record:
            record.write(f"Name={name}|\n")

    def deny(self, call):
        """Makes "get_Rules" or "Add" fail with E_ACCESSDENIED."""
        self._fault.write_text(call)

    def reset(self):
        self._record.unlink(missing_ok=True)
        self._fault.unlink(missing_ok=True)
