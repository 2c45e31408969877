"""PowerShell runs no script here. The call is recorded, and a test that needs an answer replaces this stand-in."""

import socket
import subprocess

from ..network import CARD


async def main(call):
    if any("Get-NetConnectionProfile" in argument for argument in call.arguments):
        await call.write_lines([f"{socket.if_nametoindex(CARD)} Private"])
    elif "KIVO_INSTALLER" in call.environment:
        subprocess.Popen(["wine", call.environment["KIVO_INSTALLER"], "/SILENT"], stdin=subprocess.DEVNULL)
    return 0
