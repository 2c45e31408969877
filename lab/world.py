"""Puts the parts of a lab together."""

import os
import shutil
from types import SimpleNamespace

from . import isolation
from .app import App
from .authority import Authority
from .background import Background
from .filters import FilteringPlatform
from .firewall import Firewall
from .geo_files import write_geo_files
from .hosts import host_classes
from .network import Network
from .paths import SCRATCH, TOOLS
from .profile import SUBSCRIPTION_URL, TRACE_URL
from .programs import stand_ins
from .relay import Relay
from .screen import Screen
from .servers import start_servers
from .service import Service
from .web import Web
from .wine import Wine


class Lab:
    """A running lab. It takes over this process's namespaces and environment, and ends with the process."""

    def __init__(self, virtual_screen=False):
        isolation.mount_scratch()
        isolation.forget_outside_settings()
        (SCRATCH / "tmp").mkdir()
        os.environ["TMPDIR"] = str(SCRATCH / "tmp")

        self.background = Background()
        self.network = Network()
        self.authority = Authority()
        self.servers = start_servers(self.network, self.authority)
        self.screen = Screen(virtual_screen)
        self.wine = Wine()
        self.relay = Relay(self.background, self.wine, stand_ins())
        self.app = App(self.wine, self.screen)
        self.service = Service(self.wine, self.app.program_dir)
        self.filters = FilteringPlatform(self.wine)
        self.firewall = Firewall(self.wine)
        self.web = Web(self.background, self.network, self.authority)
        self.hosts = SimpleNamespace(**{name: host_class(self) for name, host_class in host_classes()})
        for host in vars(self.hosts).values():
            self.web.add(host)

        self._install_stand_ins()
        write_geo_files(self.app.program_dir / "core")
        self.wine.boot()
        if self.service.program.exists():
            self.service.install()
            self.service.start()

        os.environ.update(
            KIVO_PROGRAM_DIR=str(self.app.program_dir),
            KIVO_DATA_DIR=str(self.app.data_dir),
            KIVO_SUBSCRIPTION_URL=SUBSCRIPTION_URL,
            KIVO_TRACE_URL=TRACE_URL,
        )

    def reset(self):
        """Forgets the faults, the state and the records of the servers, hosts and stand-ins."""
        self.network.heal()
        self.relay.reset()
        self.filters.reset()
        self.firewall.reset()
        for host in vars(self.hosts).values():
            host.reset()

    def _install_stand_ins(self):
        system = self.wine.system_dir
        for path in (
            system / "route.exe",
            system / "tasklist.exe",
            system / "netsh.exe",
            system / "netstat.exe",
            system / "WindowsPowerShell/v1.0/powershell.exe",
            self.app.program_dir / "core/xray.exe",
        ):
            shutil.copy(TOOLS / "relay.exe", path)
