"""The installed product, as its user meets it: start, stop, settings, log and window."""

import contextlib
import json
import os
import re
import shlex
import shutil
import subprocess

from .paths import DIST, SCRATCH, TOOLS
from .waiting import PATIENCE, wait_until


class App:
    def __init__(self, wine, screen):
        self._wine, self._screen = wine, screen
        self._processes = []
        self._log_start = 0
        self.remarks = None  # A file for what Wine prints on the programs' error output; None leaves it on the lab's.
        self.program_dir = wine.drive / "Program Files/KivoVPN"
        self.data_dir = wine.appdata / "KivoVPN"
        self.settings_file = self.data_dir / "settings.json"

        shutil.copytree(DIST, self.program_dir)
        (self.program_dir / "core").mkdir(exist_ok=True)
        self.data_dir.mkdir(parents=True)
        self._install_launcher()

    def start(self, *arguments, settings=None, environment=None, elevated=False, stderr=None):
        """Starts kivovpn.exe, as a standard user unless `elevated`, and returns the process at once."""
        if settings is not None:
            self.settings = settings
        if not self.running:
            self.forget_log()
        command = ["wine", self.program_dir / "kivovpn.exe"] if elevated else ["kivo-start"]
        environment = {**os.environ, **(environment or {})}
        stderr = self.remarks if stderr is None else stderr
        process = subprocess.Popen([*command, *arguments], stdin=subprocess.DEVNULL, stderr=stderr, env=environment)
        self._processes.append(process)
        return process

    def keep_remarks(self, path):
        """Sends what Wine prints on the app's error output, hundreds of TLS complaints among it, to a file."""
        self.remarks = open(path, "w")

    def run(self, *arguments, **options):
        """Runs an instance that is meant to end by itself, and returns its exit code."""
        return self.start(*arguments, **options).wait(PATIENCE)

    @property
    def exit_codes(self):
        """Those of the instances started since the last reset, with None for one that still runs."""
        return [process.poll() for process in self._processes]

    @property
    def running(self):
        return any(process.poll() is None for process in self._processes)

    def kill(self):
        """Ends every instance as a crash would. Its child processes live on."""
        for _ in range(3):
            said = self._wine.run("taskkill", "/f", "/im", "kivovpn.exe", check=False)
            # A killed instance's window stays on the screen for a moment after its process has ended for Windows.
            with contextlib.suppress(TimeoutError):
                wait_until(lambda: not self.running and not self.window, "the app to end", PATIENCE / 3)
                return
            # Wine's taskkill was seen to leave an instance running now and then, and is then asked again.
        raise TimeoutError(f"the app did not end; taskkill said: {said.stdout}{said.stderr}")

    def reset(self):
        """Ends the app and empties its data folder."""
        self.kill()
        self._processes.clear()
        shutil.rmtree(self.data_dir, ignore_errors=True)
        self.data_dir.mkdir(exist_ok=True)

    @property
    def settings(self):
        return json.loads(self.settings_file.read_text("utf-8"))

    @settings.setter
    def settings(self, document):
        self.settings_file.write_text(json.dumps(document), "utf-8")

    @property
    def log(self):
        """What the app has logged since it was last started."""
        return self._whole_log()[self._log_start :].decode(errors="replace")

    def forget_log(self):
        self._log_start = len(self._whole_log())

    def wait_for_log(self, text, count=1, timeout=PATIENCE):
        """Waits until `count` lines contain the text (or match the compiled pattern), and returns the last."""
        pattern = text if isinstance(text, re.Pattern) else re.compile(re.escape(text))

        def lines():
            return [line for line in self.log.splitlines() if pattern.search(line)][count - 1 :]

        return wait_until(lines, f"{text!r} in the log", timeout)[0]

    @property
    def window(self):
        """The main window, or None while it is hidden."""
        return self._screen.window(r"^KivoVPN [0-9]")

    def wait_for_window(self):
        return wait_until(lambda: self.window, "the main window")

    def click_tray_icon(self, button=1):
        tray = wait_until(lambda: self._screen.window("^Wine System Tray$"), "the tray icon")
        tray.move_to(1200, 900)  # From under the app's window.
        tray.click(12, 32, button)

    def toggle_from_tray(self, open_menu=None):
        (open_menu or self.open_tray_menu()).click(40, 36)

    def quit_from_tray(self):
        menu = self.open_tray_menu()
        menu.click(40, menu.rect.height - 12)
        wait_until(lambda: not self.running, "the app to end")

    def open_tray_menu(self):
        self.click_tray_icon(button=3)
        return wait_until(lambda: self._screen.menu("kivovpn.exe"), "the tray's menu")

    def _whole_log(self):
        try:
            return (self.data_dir / "debug.log").read_bytes()
        except FileNotFoundError:
            return b""

    def _install_launcher(self):
        command = ["wine", str(TOOLS / "as_user.exe"), self._wine.windows_path(self.program_dir / "kivovpn.exe")]
        launcher = SCRATCH / "bin/kivo-start"
        launcher.parent.mkdir()
        launcher.write_text(f'#!/bin/sh\nexec {shlex.join(command)} "$@"\n')
        launcher.chmod(0o755)
        os.environ["PATH"] = f"{launcher.parent}{os.pathsep}{os.environ['PATH']}"
