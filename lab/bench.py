"""./dev bench: how fast and how light the Windows build is. Every figure is a median but the floor of TLS (a mean)."""

import ctypes
import json
import os
import shutil
import statistics
import subprocess
import time
from collections import defaultdict

from . import geo_files
from .paths import REPOSITORY, TOOLS
from .process_meter import ProcessMeter
from .profile import OPERATOR, SUBSCRIPTION_URL
from .waiting import wait_until
from .world import Lab

RUNS = 5
PLATFORM = ["-platform", "windows:fontengine=freetype"]  # As in the app.

GOALS = {
    "start_ratio": (1.5, "launch to the painted home page with 50 cached servers, over the floor"),
    "memory_ratio": (1.5, "private memory, connected, over the floor"),
    "cpu_hidden_percent": (0.1, "connected and hidden, of one core"),
    "cpu_shown_percent": (3, "connected and shown, with the graph"),
    "connect_cpu_ms": (100, "the app's own CPU time for one connect"),
    "apply_1000_ms": (100, "parse and apply 1,000 servers"),
    "apply_growth": (12, "10,000 servers over 1,000"),
    "long_list_stall_ms": (100, "the window's longest answer while 100,000 servers are read, applied and saved"),
    "frame_p95_ms": (8, "scrolling 1,000 servers"),
    "drag_frame_p95_ms": (8, "dragging one of 1,000 servers"),
    "split_1000_open_ms": (300, "the split-tunnelling page opened and painted with 1,000 rules"),
    "split_growth": (10, "10,000 rules over 1,000"),
    "split_stall_ms": (100, "the window's longest answer while the page opens with 10,000 rules"),
    "split_frame_p95_ms": (8, "scrolling 10,000 rules"),
    "route_check_growth": (10, "a route check over 10,000 rules of the user's over one over 1,000"),
    "route_check_rules_stall_ms": (50, "the window's longest answer meanwhile, with 10,000 rules"),
    "picker_1000_open_ms": (300, "the running-programs picker opened and painted with 1,000 programs"),
    "picker_growth": (10, "10,000 programs over 1,000"),
    "picker_stall_ms": (50, "the window's longest answer while it opens on 10,000 programs and they are searched"),
    "picker_frame_p95_ms": (8, "scrolling 10,000 programs"),
    "stall_ms": (50, "the window's longest answer in the first minute with 1,000 servers, a refresh and a route check"),
    "start_stall_timer_ms": (100, "the longest pause of a 1 ms timer in the first minute with 1,000 servers"),
    "check_3000_ms": (60_000, "a whole check through 3,000 servers, 300 of them silent"),
    "check_3000_stall_ms": (50, "the window's longest answer meanwhile"),
    "check_3000_wrong": (0, "servers it judged wrong, and a silent one first in the automatic choice"),
    "list_stall_ms": (50, "the window's longest answer while one of 10,000 servers is hidden, shown, chosen or moved"),
    "templates_stall_ms": (50, "the window's longest answer while 10,000 servers with a template each are applied"),
    "devices_stall_ms": (50, "the window's longest answer while the devices page opens, undoes and allows with 10,000 devices"),
    "auto_groups_stall_ms": (50, "the same while 10,000 servers in as many automatic groups are applied or one is chosen"),
}
CHECK_SILENT_ADDRESS = "203.0.113.99"  # Every tenth server of the check's list, in bench.cpp.


class Camera:
    """Looks at the place of the window's body, hundreds of times a second."""

    class _Image(ctypes.Structure):
        _fields_ = [("size_and_format", ctypes.c_int * 4), ("data", ctypes.c_void_p)]

    def __init__(self):
        self._x = ctypes.CDLL("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XGetImage.restype = ctypes.POINTER(self._Image)
        self._display = ctypes.c_void_p(self._x.XOpenDisplay(None))

    def sees_text(self):
        root, every_plane, z_pixmap = self._x.XDefaultRootWindow(self._display), ctypes.c_long(-1), 2
        image = self._x.XGetImage(self._display, ctypes.c_ulong(root), 30, 80, 380, 300, every_plane, z_pixmap)
        pixels = ctypes.string_at(image.contents.data, 380 * 300 * 4)
        self._x.XDestroyImage(image)
        return b"\xfc\xf3\xee" in pixels

    def seconds_until_painted(self, start):
        wait_until(lambda: not self.sees_text(), "the last window to go")
        began = time.monotonic()
        start()
        while not self.sees_text():
            if time.monotonic() - began > 30:
                raise TimeoutError("nothing was painted")
            time.sleep(0.004)
        return time.monotonic() - began


def offer_servers(lab, count):
    links = [server.link for server in lab.servers.values()]
    lab.hosts.subscription.links = [f"{links[n % len(links)]}%20{n + 1}" for n in range(count)]


def start_lab_program(lab, name, *arguments, **options):
    """As a standard user and from the program folder, like the app."""
    program = lab.wine.windows_path(shutil.copy(TOOLS / name, lab.app.program_dir))
    environment = lab.wine.environment_with(lab.app.program_dir / "data")
    options.setdefault("stderr", lab.app.remarks)
    return lab.wine.start(TOOLS / "as_user.exe", program, *PLATFORM, *arguments, env=environment, **options)


def measure_start(lab):
    app, camera, samples = lab.app, Camera(), defaultdict(list)
    offer_servers(lab, 50)
    app.start(settings={"subscriptionUrl": SUBSCRIPTION_URL, "mode": "proxy", "showGraph": True})
    app.wait_for_log("ping: request through the servers")
    app.quit_from_tray()

    for _ in range(RUNS):
        samples["floor_start_ms"].append(
            1000 * camera.seconds_until_painted(lambda: start_lab_program(lab, "empty_window.exe")))
        time.sleep(1)
        samples["floor_memory_mb"].append(ProcessMeter("empty_window.exe").private_bytes / 2**20)
        lab.wine.run("taskkill", "/f", "/im", "empty_window.exe")

        samples["start_ms"].append(1000 * camera.seconds_until_painted(app.start))
        app.wait_for_log("ping: request through the servers")
        app.quit_from_tray()
    return {name: statistics.median(values) for name, values in samples.items()}


def cpu_percent(meter, seconds):
    before = meter.cpu_seconds
    time.sleep(seconds)
    return 100 * (meter.cpu_seconds - before) / seconds


def measure_connection(lab):
    app, costs = lab.app, []
    lab.hosts.subscription.reset()
    app.start()
    app.wait_for_log("ping: request through the servers")
    meter = ProcessMeter("kivovpn.exe")
    app.wait_for_window().key("alt+F4")

    for run in range(1, RUNS + 1):
        if run > 1:
            app.toggle_from_tray()
            app.wait_for_log("vpn: disconnected", count=run - 1)
        menu = app.open_tray_menu()
        time.sleep(0.5)
        before = meter.cpu_seconds
        app.toggle_from_tray(menu)
        app.wait_for_log("vpn: connected", count=run)
        costs.append(1000 * (meter.cpu_seconds - before))
        time.sleep(2)

    time.sleep(15)  # The checks that follow a connect, and the first look for an update.
    figures = {"connect_cpu_ms": statistics.median(costs), "cpu_hidden_percent": cpu_percent(meter, 60)}
    app.click_tray_icon()
    app.wait_for_window()
    time.sleep(5)
    figures["cpu_shown_percent"] = statistics.median(cpu_percent(meter, 5) for _ in range(RUNS))
    figures["memory_mb"] = meter.private_bytes / 2**20
    app.toggle_from_tray()
    app.wait_for_log("vpn: disconnected", count=RUNS)
    app.quit_from_tray()
    return figures


def measure_tls_floor(lab):
    """What the plainest Qt program spends on the HTTPS requests by which a connect finds the address without the VPN."""
    urls = [f"https://{host}/cdn-cgi/trace" for host in [*OPERATOR["traceAddresses"], OPERATOR["traceHost"]]]
    urls += OPERATOR["echoUrls"]
    process = start_lab_program(lab, "tls_floor.exe", *urls, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    output, errors = process.communicate(timeout=300)
    if process.returncode or "https://" in errors:  # A request that failed would cost less than one that worked.
        raise RuntimeError(f"tls_floor.exe failed: {errors[-500:]}")
    # A mean, as the program's clock under Wine moves in steps of 10 ms.
    return {"tls_floor_ms": statistics.fmean(float(line.split()[1]) for line in output.splitlines())}


def ratio(median, longer, shorter):
    return median[longer] / median[shorter] if longer in median and shorter in median else None


def longest(figures, *names):
    """The longest of the holds, or none unless each was measured: one that was not must not pass for one within its
    goal."""
    return max(figures[name] for name in names) if all(name in figures for name in names) else None


def p95(samples):
    return statistics.quantiles(samples, n=20)[-1] if len(samples) > 1 else None


def measure_inside(lab):
    offer_servers(lab, 1000)
    geo_files.write_large_geo_files(lab.app.program_dir / "core", 30 * 2**20)
    addresses = [server.address for server in lab.servers.values()]
    lab.network.silence(CHECK_SILENT_ADDRESS)
    process = start_lab_program(lab, "bench.exe", *addresses, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        output, errors = process.communicate(timeout=900)
    except subprocess.TimeoutExpired:
        lab.wine.run("taskkill", "/f", "/im", "bench.exe", check=False)
        output, errors = process.communicate()
        print(f"bench.exe did not finish in 15 minutes; its figures so far follow. {errors[-300:]}")
    else:
        if process.returncode:
            raise RuntimeError(f"bench.exe failed: {errors[-500:]}")
    for line in errors.splitlines():
        if line.startswith("bench: "):  # What it could not measure, among Wine's remarks.
            print(line.removeprefix("bench: "))

    samples = defaultdict(list)
    for name, value in map(str.split, output.splitlines()):
        samples[name].append(float(value))
    median = {name: statistics.median(values) for name, values in samples.items()}
    figures = {
        "apply_1000_ms": median.get("apply_1000"),
        "apply_growth": median["apply_10000"] / median["apply_1000"] if "apply_10000" in median else None,
        "frame_p95_ms": p95(samples["frame"]),
        "drag_frame_p95_ms": p95(samples["drag_frame"]),
        "refresh_stall_ms": median.get("refresh_stall"),
        "route_check_stall_ms": median.get("route_check_stall"),
        "judge_regexp_400k_ms": median.get("judge_regexp_400k"),
        "judge_regexp_1m_ms": median.get("judge_regexp_1m"),
        "judge_1000_ms": median.get("judge_1000"),
        "start_stall_ms": median.get("start_stall"),
        "long_list_apply_ms": median.get("long_list_apply"),
        "long_list_stall_ms": median.get("long_list_stall"),
        "long_list_save_ms": median.get("long_list_save"),
        "split_1000_open_ms": median.get("split_1000_open"),
        "split_growth": median["split_10000_open"] / median["split_1000_open"] if "split_10000_open" in median else None,
        "split_stall_ms": median.get("split_10000_stall"),
        "split_frame_p95_ms": p95(samples["split_10000_frame"]),
        "route_check_1000_ms": median.get("route_check_1000"),
        "route_check_growth": ratio(median, "route_check_10000", "route_check_1000"),
        "route_check_rules_stall_ms": median.get("route_check_10000_stall"),
        "picker_1000_open_ms": median.get("picker_1000_open"),
        "picker_growth": ratio(median, "picker_10000_open", "picker_1000_open"),
        "picker_stall_ms": median.get("picker_10000_stall"),
        "picker_frame_p95_ms": p95(samples["picker_10000_frame"]),
        "templates_stall_ms": median.get("templates_stall"),
        "auto_tray_menu_ms": median.get("auto_tray_menu"),
    }
    figures |= {f"{name}_ms": median[name] for name in ("auto_groups_stall", "auto_choose_stall") if name in median}
    figures["auto_groups_stall_ms"] = longest(median, "auto_groups_stall", "auto_choose_stall")
    figures |= {f"{name}_ms": median[name] for name in median if name.startswith("list_") and name.endswith("_stall")}
    figures["list_stall_ms"] = longest(median, *(f"list_{change}_stall" for change in ("hide", "show", "choose", "move")))
    # The pauses of a 1 ms timer beside each wait for an answer: they also count its turns behind other messages.
    figures |= {f"{name}_ms": median[name] for name in median if name.endswith("_stall_timer")}
    figures |= {name if name.endswith("_wrong") else f"{name}_ms": median[name] for name in median
                if name.startswith("check_3000")}
    return {name: value for name, value in figures.items() if value is not None} | devices_figures(median)


def devices_figures(median):
    """The devices page opened with 1,000 and 10,000 devices; the longest hold while it opens or undoes a removal with
    10,000, or while the sharing card allows one of 10,000 blocked devices again."""
    figures = {f"{name}_ms": median[name] for name in ("devices_1000_open", "devices_10000_open") if name in median}
    stalls = ("devices_open_stall", "devices_undo_stall", "lan_allow_stall")
    figures |= {f"{name}_ms": median[name] for name in stalls if name in median}
    devices_stall = longest(median, *stalls)
    return figures if devices_stall is None else figures | {"devices_stall_ms": devices_stall}


def print_table(figures):
    """Each goal's figure beside it, then the rest. Gives false when a goal has no figure: a stage measured nothing."""
    complete = True
    print(f"\n{'':20} {'measured':>9} {'at most':>8}")
    for name, (goal, what) in GOALS.items():
        if name not in figures:  # A stage that measured nothing fails the run, as one that threw does.
            print(f"{name:20} {'-':>9} {goal:8} {'NOT MEASURED'} {what}")
            complete = False
            continue
        print(f"{name:20} {figures[name]:9.2f} {goal:8} {'MISSED' if figures[name] > goal else '':6} {what}")
    print()
    for name in sorted(figures.keys() - GOALS.keys()):
        print(f"{name:20} {figures[name]:9.2f}")
    return complete


def run():
    if (load := os.getloadavg()[0]) > 2:
        print(f"The machine is busy (load {load:.0f}): the figures will be worse than they are.")
    lab = Lab(virtual_screen=True)
    lab.app.keep_remarks(REPOSITORY / "build/bench-wine.log")
    figures, failed = {}, False
    for measure in (measure_start, measure_connection, measure_tls_floor, measure_inside):
        try:
            figures |= measure(lab)
        except (RuntimeError, TimeoutError, subprocess.SubprocessError) as error:
            print(f"{measure.__name__} failed: {error}")
            failed = True
    derived = {
        "start_ratio": ("start_ms", "floor_start_ms"),
        "memory_ratio": ("memory_mb", "floor_memory_mb"),
        "connect_over_tls_floor": ("connect_cpu_ms", "tls_floor_ms"),
    }
    figures |= {name: figures[a] / figures[b] for name, (a, b) in derived.items() if a in figures and b in figures}
    if (stall := longest(figures, "start_stall_ms", "refresh_stall_ms", "route_check_stall_ms")) is not None:
        figures["stall_ms"] = stall

    failed |= not print_table(figures)
    rounded = {name: round(value, 3) for name, value in figures.items()}
    (REPOSITORY / "build/bench.json").write_text(json.dumps(rounded, indent=2, sort_keys=True) + "\n")
    return 1 if failed else 0
