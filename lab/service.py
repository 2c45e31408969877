"""The privileged service, run by Wine's service manager."""

import select
import subprocess

from .paths import TOOLS
from .waiting import PATIENCE, wait_until

NAME = "KivoVPNService"
CLOSED = "closed"  # In place of a reply, once the service has ended the connection.


class Service:
    def __init__(self, wine, program_dir):
        self._wine = wine
        self.program = program_dir / "kivovpn-service.exe"

    def install(self):
        self._wine.run("sc", "create", NAME, "binpath=", f'"{self._wine.windows_path(self.program)}"')

    def start(self):
        self._wine.run("net", "start", NAME)

    def try_start(self):
        return self._wine.run("net", "start", NAME, check=False).returncode == 0

    def stop(self):
        self._wine.run("net", "stop", NAME)
        # Wine's `net stop` returns while the service manager still has the service stopping, and a start then fails
        # with "Service already running".
        wait_until(lambda: "STOPPED" in self._wine.run("sc", "query", NAME, check=False).stdout, "the service to stop")

    def restart(self):
        self.stop()
        self.start()

    def connect(self):
        return PipeClient(self._wine)

    def greeting(self):
        """The answer to PING, or None while the pipe does not open, as when the service restarts."""
        try:
            with self.connect() as client:
                return client.ask("PING")
        except ConnectionError:
            return None


class PipeClient:
    """A standard user's connection to the service's pipe, through win32/pipe_talker.cpp. Use it in a `with`."""

    def __init__(self, wine):
        talker = wine.windows_path(TOOLS / "pipe_talker.exe")
        self._process = wine.start(TOOLS / "as_user.exe", talker, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self._answer() != "connected":
            raise ConnectionError("the service's pipe did not open")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._process.communicate(timeout=PATIENCE)

    def write(self, data):
        self._order(b"write %d\n" % len(data) + data)

    def read(self):
        return self._order(b"read\n")

    def ask(self, line, payload=b""):
        self.write(f"{line}\n".encode() + payload)
        return self.read()

    def start_core(self, config=b"{}"):
        return self.ask(f"START {len(config)}", config)

    def _order(self, order):
        self._process.stdin.write(order)
        self._process.stdin.flush()
        return self._answer()

    def _answer(self):
        if not select.select([self._process.stdout], [], [], 2 * PATIENCE)[0]:
            raise TimeoutError("the service does not answer")
        return self._process.stdout.readline().decode().removesuffix("\n")
