"""The lab's Windows: a fresh Wine prefix, laid over a template that is made once."""

import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import time
from pathlib import Path

from .paths import CACHE, SCRATCH, TOOLS

_SETTINGS = Path(__file__).with_name("prefix.reg")
_USER = "user"
_NOT_STARTED = "ShellExecuteEx failed: Internal error"  # As start.exe reports a program that ended while starting.


def _template():
    version = subprocess.run(["wine", "--version"], capture_output=True, check=True).stdout
    template = CACHE / f"wine-{hashlib.sha256(version + _SETTINGS.read_bytes()).hexdigest()[:12]}"
    with open(CACHE / "wine.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not template.exists():
            _make_template(template)
    return template


def _make_template(template):
    unfinished = template.with_suffix(".unfinished")
    shutil.rmtree(unfinished, ignore_errors=True)
    # Given the real home folder, Wine would link the Windows user's Desktop and Documents into it.
    home = {"HOME": str(SCRATCH), "XDG_CONFIG_HOME": str(SCRATCH)}
    environment = {**os.environ, **home, "WINEPREFIX": str(unfinished), "DISPLAY": ""}
    for command in (["wine", "winecfg", "-v", "win10"], ["wine", "reg", "import", _SETTINGS], ["wineserver", "-w"]):
        subprocess.run(command, env=environment, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    (unfinished / "wineserver").unlink(missing_ok=True)  # Names the socket of the server that has just ended.
    unfinished.rename(template)


def _lay_over(template, prefix):
    changes, work = SCRATCH / "prefix-changes", SCRATCH / "prefix-work"
    for folder in (changes, work, prefix):
        folder.mkdir()
    options = f"lowerdir={template},upperdir={changes},workdir={work}"
    if subprocess.run(["mount", "-t", "overlay", "prefix", "-o", options, prefix], capture_output=True).returncode:
        shutil.copytree(template, prefix, symlinks=True, dirs_exist_ok=True)  # Slower, but works on any kernel.


class Wine:
    def __init__(self):
        self.prefix = SCRATCH / "prefix"
        self.drive = self.prefix / "drive_c"
        self.system_dir = self.drive / "windows/system32"
        self.appdata = self.drive / "users" / _USER / "AppData/Roaming"
        self.registry = Registry(self)
        os.environ.setdefault("WINEDEBUG", "-all")
        os.environ.update(
            WINEPREFIX=str(self.prefix), WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=", USER=_USER
        )
        _lay_over(_template(), self.prefix)

    def boot(self):
        """Starts Windows' own processes, which would otherwise keep the first program's output open, and the desktop,
        which then stays open while programs come and go."""
        quiet = subprocess.DEVNULL
        for command in (["wineserver", "--persistent"], ["wine", "cmd", "/c", "exit"]):
            subprocess.run(command, check=True, stdin=quiet, stdout=quiet, stderr=quiet)
        words = SCRATCH / "keep_desktop.txt"
        for _ in range(3):
            with open(words, "wb") as errors:
                self._desktop = self.start(TOOLS / "keep_desktop.exe", stdout=subprocess.PIPE, stderr=errors)
            if self._desktop.stdout.readline().strip() == b"ready":
                return
            # Wine now and then ends a new process while it is still starting; it has said nothing then.
            code = self._desktop.wait(timeout=30)
        said = words.read_text(errors="replace")
        raise RuntimeError(f"the desktop did not open: keep_desktop ended with code {code}:\n{said}")

    def windows_path(self, path):
        path = Path(path)
        text = f"C:/{path.relative_to(self.drive)}" if path.is_relative_to(self.drive) else f"Z:{path}"
        return text.replace("/", "\\")

    def environment_with(self, libraries):
        """For a program that needs the app's libraries, which only the runner knows where to find."""
        folder = self.windows_path(libraries)
        # Wine passes on a QT_ variable only behind its own prefix.
        return {**os.environ, "WINEPATH": folder, "WINEQT_PLUGIN_PATH": rf"{folder}\plugins"}

    def start(self, *command, **options):
        """Starts a Windows program as an administrator."""
        return subprocess.Popen(["wine", *map(str, command)], **{"stdin": subprocess.DEVNULL, **options})

    def run(self, *command, check=True, again=None, **options):
        """Runs a Windows program as an administrator, to its end; the result holds its output as text. `again` tells
        of a result that Wine, not the program, is to blame for, as Wine's start of it is: the program is run again."""
        options = {"input": "", "timeout": 60, "encoding": "utf-8", "errors": "replace", **options}
        for attempt in range(4):
            # Wine now and then ends a new process while it is still starting; the program has not run then. Under
            # load it was seen to do so three times running, so each try waits longer before it.
            time.sleep(attempt)
            result = subprocess.run(["wine", *map(str, command)], capture_output=True, **options)
            if _NOT_STARTED not in result.stderr and not (again and again(result)):
                break
        if check and result.returncode:
            raise RuntimeError(f"{command[0]} ended with code {result.returncode}:\n{result.stdout}{result.stderr}")
        return result


class Registry:
    """Text values are `str` and DWORD values are `int`."""

    def __init__(self, wine):
        self._wine = wine

    def read(self, key):
        """All values of a key by name; the default value is named ""."""
        export = SCRATCH / "export.reg"
        if self._reg("export", key, self._wine.windows_path(export), "/y").returncode:
            return {}
        section = export.read_text("utf-16").split("\n\n")[1]
        values = re.findall(r'^(?:@|"(.*?)")=(?:dword:(\w+)|"(.*)")$', section, re.MULTILINE)
        return {name: int(number, 16) if number else re.sub(r"\\(.)", r"\1", text) for name, number, text in values}

    def write(self, key, **values):
        """Sets values of a key; None deletes one."""
        for name, value in values.items():
            if value is None:
                self._reg("delete", key, "/v", name, "/f")
            else:
                kind = "REG_DWORD" if isinstance(value, int) else "REG_SZ"
                result = self._reg("add", key, "/v", name, "/t", kind, "/d", value, "/f", always_succeeds=True)
                if result.returncode:
                    said = f"{result.stdout}{result.stderr}"
                    raise RuntimeError(f"reg add {key} /v {name} ended with code {result.returncode}:\n{said}")

    def _reg(self, *arguments, always_succeeds=False):
        """Runs reg, again while Wine's reg fails without a word (as it was seen to now and then, where a key that is
        missing is named) or, for a command that cannot fail on Windows, at all."""

        def wine_failed(result):
            return result.returncode and (always_succeeds or not (result.stdout or result.stderr))

        return self._wine.run("reg", *arguments, check=False, again=wine_failed)
