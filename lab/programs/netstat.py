"""`netstat -n -p TCP`: the established IPv4 connections of the lab's network."""

import subprocess


def _row(protocol, local, remote, state):
    return f"  {protocol:<7}{local:<23}{remote:<23}{state}"


async def main(call):
    command = ["ss", "--no-header", "--numeric", "--tcp", "state", "established"]
    lines = subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()
    # A dual-stack socket shows its IPv4 peers in the mapped form.
    ends = [line.replace("[::ffff:", "").replace("]", "").split()[2:4] for line in lines]
    rows = [_row("TCP", local, remote, "ESTABLISHED") for local, remote in ends if "[" not in local]
    heading = _row("Proto", "Local Address", "Foreign Address", "State")
    await call.write_lines(["", "Active Connections", "", heading, *rows])
    return 0
