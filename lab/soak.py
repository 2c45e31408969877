"""./dev soak: the real programs through hundreds of connects and a hundred crashes."""

import os
import random
import signal
import subprocess
import time
import urllib.request

from .paths import REPOSITORY, TOOLS
from .process_meter import ProcessMeter
from .profile import SUBSCRIPTION_URL, TRACE_URL
from .servers import USER_ID
from .waiting import wait_until
from .world import Lab

INTERNET_SETTINGS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
USERS_PROXY = {"ProxyEnable": 1, "ProxyServer": "прокси.example:3128", "ProxyOverride": "*.офис"}
CHOICES = {"killSwitch": True, "lanShare": True, "lanPort": 7891, "serverView": "tiles", "lang": "en",
           "userRules": [{"value": "ads.test", "action": "block"}]}
WARM_UP = 20  # Cycles in which pools and caches reach their size.


class Soak:
    def __init__(self):
        self.lab = Lab(virtual_screen=True)
        self.app = self.lab.app
        self.app.keep_remarks(REPOSITORY / "build/soak-wine.log")
        self.lab.wine.registry.write(INTERNET_SETTINGS, **USERS_PROXY)
        self.secrets = [SUBSCRIPTION_URL.rsplit("/", 1)[1], USER_ID]

    def proxy(self):
        values = self.lab.wine.registry.read(INTERNET_SETTINGS)
        return {name: values.get(name) for name in USERS_PROXY}

    def cores(self):
        return [call for call in self.lab.relay.calls_of("xray") if call.running]

    def expect_clean_system(self):
        wait_until(lambda: not self.cores(), "every core to end")
        assert self.proxy() == USERS_PROXY, f"the user's proxy became {self.proxy()}"
        assert not self.lab.filters.installed, "the kill switch still blocks"

    def expect_no_secret_in_log(self):
        log = (self.app.data_dir / "debug.log").read_text(errors="replace")
        assert not [secret for secret in self.secrets if secret in log], "the log holds a secret"

    def tunnel_works(self, mode):
        """The lab has no TUN adapter, so in that mode the request takes the shared port."""
        proxy = self.proxy()["ProxyServer"] if mode == "proxy" else f"127.0.0.1:{CHOICES['lanPort']}"
        if not proxy:
            return False  # No proxy is set at this moment, so the tunnel is not yet there to use.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({"https": proxy}))
        try:
            trace = opener.open(TRACE_URL, timeout=5).read().decode()
        except (OSError, ValueError):
            return False
        return any(f"ip={server.exit_address}\n" in trace for server in self.lab.servers.values())

    def usage(self):
        time.sleep(35)  # Idle connections and worker threads go after half a minute.
        meter = ProcessMeter("kivovpn.exe")
        handles = self.lab.wine.run(TOOLS / "count_handles.exe", "kivovpn.exe").stdout
        return {"handles": int(handles), "memory": meter.private_bytes}

    def cycle_connections(self, count):
        app = self.app
        app.start("--autostart", settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy"})
        app.wait_for_log("ping: request through the servers")
        for cycle in range(1, WARM_UP + count + 1):
            for state in ("connected", "disconnected"):
                app.forget_log()
                app.toggle_from_tray()
                app.wait_for_log(f"vpn: {state}")
            if cycle == WARM_UP:
                self.expect_clean_system()
                before = self.usage()

        self.expect_clean_system()
        for name, value in self.usage().items():
            growth = 100 * (value - before[name]) / before[name]
            print(f"{count} connects: {name} went from {before[name]} to {value} ({growth:+.1f}%)")
            assert growth < 5, f"{name} grew"
        app.quit_from_tray()
        self.expect_no_secret_in_log()

    def kill(self, victim):
        if victim == "app":
            self.app.kill()
        elif victim == "core":
            self.lab.wine.run("taskkill", "/f", "/im", "xray.exe", check=False)
        else:
            os.kill(ProcessMeter("kivovpn-service.exe").pid, signal.SIGKILL)
            wait_until(lambda: self.lab.service.try_start(), "the service to start again")

    def crash_at_random(self, count, seed):
        app, dice = self.app, random.Random(seed)
        for number in range(1, count + 1):
            mode, victim = dice.choice(["proxy", "tun"]), dice.choice(["app", "app", "core", "service"])
            moment = dice.uniform(0, 3)
            print(f"\rcrash {number}: the {victim} after {moment:.2f} s in {mode} mode   ", end="", flush=True)
            stored = app.settings if number > 1 else {"subscriptionUrl": SUBSCRIPTION_URL, **CHOICES}
            app.start(settings=stored | {"mode": mode, "vpnOn": True})
            time.sleep(moment)
            self.kill(victim)
            if not app.running:
                app.start()

            wait_until(lambda: self.tunnel_works(mode), "a working tunnel", timeout=120)
            app.quit_from_tray()
            self.expect_clean_system()
            assert app.settings.items() >= CHOICES.items() and "subscriptionUrlEnc" in app.settings, "a setting is lost"
            self.expect_no_secret_in_log()
        print(f"\n{count} crashes: each time the tunnel came back, and quitting restored the user's proxy.")


def run(cycles="200", crashes="100", seed=None):
    seed = int(seed or random.randrange(10**6))
    print(f"To repeat this run: ./dev soak {cycles} {crashes} {seed}")
    soak = Soak()
    try:
        if int(cycles):
            soak.cycle_connections(int(cycles))
        soak.crash_at_random(int(crashes), seed)
    except (AssertionError, TimeoutError, subprocess.SubprocessError) as error:
        print(f"\n{soak.app.log[-6000:]}\nThe soak failed: {error}")
        return 1
    return 0
