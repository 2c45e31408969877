"""usage: python3 -m lab run [--signed-out]    start the app in a fresh lab
       python3 -m lab exec COMMAND...       run a command in a fresh lab
       python3 -m lab test [PYTEST_ARG...]  run the end-to-end tests
       python3 -m lab bench                 measure the app
       python3 -m lab soak [CYCLES CRASHES] wear it
"""

import os
import signal
import subprocess
import sys

from . import bench, isolation, soak, suite
from .paths import REPOSITORY
from .profile import SUBSCRIPTION_URL
from .world import Lab


def run_app(signed_out):
    lab = Lab()
    account = lab.hosts.cabinet.demo
    print(f"The demo account: {account.email}, password {account.password}. Letters to it are printed here.")
    process = lab.app.start(settings=None if signed_out else {"subscriptionUrl": SUBSCRIPTION_URL})
    if not lab.screen.is_virtual:
        print("KivoVPN runs in the lab. Quit it from its tray menu, or press Ctrl+C here.")
        return process.wait()

    picture = REPOSITORY / "build/screenshot.png"
    window = lab.app.wait_for_window()
    window.wait_until_still()
    window.screenshot(picture)
    print(f"There is no display, so KivoVPN ran on a virtual one. Its window: {picture}")
    return 0


def run_command(command):
    Lab()
    return subprocess.call(["env", "--", *command])


def main(arguments):
    match arguments:
        case ["test", *options]:
            return suite.run(options)
        case ["run"] | ["run", "--signed-out"] | ["exec", _, *_] | ["bench"] | ["soak", *_] if not isolation.is_isolated():
            return subprocess.call(isolation.isolated([sys.executable, "-m", "lab", *arguments]))
        case ["run", *options] if options in ([], ["--signed-out"]):
            return run_app(signed_out=bool(options))
        case ["bench"]:
            return bench.run()
        case ["soak", *options] if len(options) <= 3:
            return soak.run(*options)
        case ["exec", *command] if command:
            return run_command(command)
    print(__doc__, file=sys.stderr)
    return os.EX_USAGE


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    code = main(sys.argv[1:])
    sys.exit(code if code >= 0 else 128 - code)
