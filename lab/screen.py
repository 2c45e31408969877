"""The display that the programs draw on, with its keyboard and mouse."""

import os
import subprocess
import time
from typing import NamedTuple

from .paths import SCRATCH
from .waiting import wait_until


def _xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, text=True, timeout=30).stdout


def _search(*criteria):
    """The ids of the windows that match. A window that closes while xdotool walks the windows ends the search with an
    X error and no ids, which does not mean that none match: it searches again."""
    for _ in range(100):
        command = ["xdotool", "search", *criteria]
        result = subprocess.run(command, capture_output=True, text=True, timeout=30)
        if "X Error" not in result.stderr:
            return result.stdout.split()
    raise RuntimeError(f"xdotool search failed: {result.stderr.strip()[-300:]}")


class Rect(NamedTuple):
    x: int
    y: int
    width: int
    height: int


class Window:
    """A top-level window. Points are relative to its top-left corner."""

    def __init__(self, identifier):
        self.id = identifier

    @property
    def rect(self):
        text = subprocess.run(["xwininfo", "-id", self.id], capture_output=True, text=True, check=True).stdout
        fields = dict(line.strip().split(":", 1) for line in text.splitlines() if ":" in line)
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        return Rect(*(int(fields[key]) for key in keys))

    def move_to(self, x, y):
        _xdotool("windowmove", self.id, x, y)
        wait_until(lambda: self.rect[:2] == (x, y), "the window to move")

    def click(self, x, y, button=1):
        _xdotool("mousemove", "--window", self.id, x, y, "click", button)

    def press_at(self, x, y):
        _xdotool("mousemove", "--window", self.id, x, y, "mousedown", 1)

    def type(self, text):
        self._activate()
        _xdotool("type", "--", text)

    def key(self, *keys):
        """Presses keys by their X names, such as "Return" or "ctrl+a"."""
        self._activate()
        _xdotool("key", *keys)

    def screenshot(self, path):
        subprocess.run(["import", "-silent", "-screen", "-window", self.id, path], check=True, timeout=30)

    def wait_until_still(self, seconds=1.5, timeout=6):
        """Waits until the picture has not changed for a while, or gives up on one that keeps moving."""
        picture, changed, deadline = None, 0, time.monotonic() + timeout
        while time.monotonic() < deadline:
            if picture != (picture := self._pixels()):
                changed = time.monotonic()
            elif time.monotonic() - changed > seconds:
                return
            time.sleep(0.1)

    def find_patch(self, color, width=16):
        """The middle of the topmost run of `width` pixels of a colour, given as "rrggbb"; or None."""
        offset = self._pixels().find(bytes.fromhex(color) * width)
        if offset >= 0:
            y, x = divmod(offset // 3, self.rect.width)
            return x + width // 2, y

    def _pixels(self):
        command = ["import", "-silent", "-window", self.id, "-depth", "8", "rgb:-"]
        return subprocess.run(command, capture_output=True).stdout

    def _activate(self):
        # A Wine window takes the keyboard some time after it has become active; keys sent before are lost.
        wait_until(lambda: _xdotool("windowactivate", self.id, "getwindowfocus").strip() == self.id, "the keyboard focus")


class Screen:
    """The user's display or, when there is none or `virtual` is set, a virtual one with a window manager."""

    def __init__(self, virtual):
        self.is_virtual = virtual or not os.environ.get("DISPLAY")
        if self.is_virtual:
            self._start_server()
            self._start_window_manager()

    def window(self, title):
        """The visible window whose title matches the regular expression, or None."""
        found = _search("--onlyvisible", "--name", title)
        return Window(found[0]) if found else None

    def menu(self, program):
        """The program's open menu, or None."""
        for identifier in _search("--onlyvisible", "--class", program):
            text = subprocess.run(["xwininfo", "-id", identifier], capture_output=True, text=True).stdout
            if "Override Redirect State: yes" in text:
                return Window(identifier)

    def move_pointer_by(self, x, y):
        _xdotool("mousemove_relative", "--", x, y)

    def release_button(self):
        _xdotool("mouseup", 1)

    def clipboard(self):
        command = ["xclip", "-out", "-selection", "clipboard"]
        return subprocess.run(command, capture_output=True, encoding="utf-8", timeout=30).stdout

    def screenshot(self, path):
        Window("root").screenshot(path)

    def _start_server(self):
        # Without its socket file the server is reachable only by an abstract socket, which is private to the lab.
        # Labs that start together may reach for the same free number, and the loser ends: it tries again.
        command = ["Xvfb", "-displayfd", "1", "-nolisten", "unix", "-noreset", "-screen", "0", "1600x1000x24"]
        log = SCRATCH / "xvfb.log"
        for _ in range(5):
            with log.open("w") as errors:
                server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors, text=True)
            if number := server.stdout.readline().strip():
                os.environ["DISPLAY"] = f":{number}"
                return
            server.wait()
        raise RuntimeError(f"the virtual display did not start: {log.read_text().strip()[-300:]}")

    def _start_window_manager(self):
        ready = SCRATCH / "window-manager-ready"
        command = ["openbox", "--sm-disable", "--startup", f"touch '{ready}'"]
        subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(ready.exists, "the window manager")
