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

from . import bench, demo, isolation, soak, suite
from .world import Lab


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
            return demo.run(signed_out=bool(options))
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
