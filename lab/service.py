"""The privileged service, run by Wine's service manager."""

NAME = "KivoVPNService"


class Service:
    def __init__(self, wine, program_dir):
        self._wine = wine
        self.program = program_dir / "kivovpn-service.exe"

    def install(self):
        self._wine.run("sc", "create", NAME, "binpath=", f'"{self._wine.windows_path(self.program)}"')

    def start(self):
        self._wine.run("net", "start", NAME)

    def stop(self):
        self._wine.run("net", "stop", NAME)
