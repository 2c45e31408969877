"""The lab's end of win32/relay.cpp, the Windows program that stands in for those that Wine lacks.

A stand-in is a coroutine that takes a `Call` and returns the exit code. It is cancelled when the Windows process
is killed, and the Windows process ends when it returns.
"""

import asyncio
import struct
import traceback
from pathlib import PureWindowsPath
from typing import NamedTuple

PORT = 47000  # Also in win32/relay.cpp, as are the kinds of frame.
_HEADER = struct.Struct("<cI")


class WindowsProcess(NamedTuple):
    pid: int
    parent: int
    name: str


class Call:
    """One run of a stand-in, as its Windows caller started it."""

    def __init__(self, reader, writer, drives):
        self.program = ""  # In lower case, without ".exe".
        self.arguments = []
        self.environment = {}
        self.pid = 0
        self.processes = []  # Every Windows process at the start.
        self.stdin = asyncio.StreamReader()
        self.interrupted = asyncio.Event()  # Set by CTRL_BREAK or CTRL_C.
        self.running = True
        self._reader, self._writer, self._drives = reader, writer, drives

    async def write(self, data):
        await self._send(b"O", data)

    async def write_error(self, data):
        await self._send(b"E", data)

    async def write_lines(self, lines):
        await self.write("".join(f"{line}\r\n" for line in lines).encode())

    async def hold_port(self, port, target):
        """Has the Windows process listen on `port` and pass each connection to `target` on 127.0.0.1, after a PROXY
        header. Unlike a Linux program's, that port is free again as soon as the Windows process has ended."""
        await self._send(b"L", f"{port} {target}".encode())

    def unix_path(self, windows_path):
        path = PureWindowsPath(windows_path)
        return self._drives.joinpath(path.drive.lower(), *path.parts[1:])

    async def run(self, command, input=b"", **options):
        """Lets a Linux program do the work: relays its output, passes an interruption on, gives its exit code."""
        pipe = asyncio.subprocess.PIPE
        process = await asyncio.create_subprocess_exec(*command, stdin=pipe, stdout=pipe, stderr=pipe, **options)

        async def relay(stream, write):
            while data := await stream.read(65536):
                await write(data)

        async def pass_interruption():
            await self.interrupted.wait()
            process.terminate()

        interruption = asyncio.create_task(pass_interruption())
        try:
            process.stdin.write(input)
            process.stdin.close()
            await asyncio.gather(relay(process.stdout, self.write), relay(process.stderr, self.write_error))
            return await process.wait()
        finally:
            interruption.cancel()
            if process.returncode is None:
                process.kill()

    async def _send(self, kind, payload):
        self._writer.write(_HEADER.pack(kind, len(payload)) + payload)
        await self._writer.drain()

    async def _receive(self):
        kind, size = _HEADER.unpack(await self._reader.readexactly(_HEADER.size))
        return kind, await self._reader.readexactly(size)

    async def _read_description(self):
        while not self.pid:
            kind, payload = await self._receive()
            text = payload.decode("utf-16-le", errors="replace")
            if kind == b"N":
                self.program = PureWindowsPath(text).stem.lower()
            elif kind == b"A":
                self.arguments.append(text)
            elif kind == b"V":
                name, _, value = text.partition("=")
                self.environment[name] = value
            elif kind == b"P":
                pid, parent, name = text.split(" ", 2)
                self.processes.append(WindowsProcess(int(pid), int(parent), name))
            elif kind == b"G":
                self.pid = int(text)

    async def _read_input(self):
        while True:
            kind, payload = await self._receive()
            if kind == b"B":
                self.interrupted.set()
            elif payload:
                self.stdin.feed_data(payload)
            else:
                self.stdin.feed_eof()


class Relay:
    def __init__(self, background, wine, programs):
        self.programs = dict(programs)  # Stand-ins by program name; a test may replace any until `reset`.
        self.calls = []
        self._usual_programs = programs
        self._drives = wine.prefix / "dosdevices"
        self._tasks = set()  # The event loop holds its tasks only weakly.
        background.run(asyncio.start_server(self._serve, "127.0.0.1", PORT))

    def calls_of(self, program):
        return [call for call in self.calls if call.program == program]

    def reset(self):
        self.programs = dict(self._usual_programs)
        self.calls = []

    async def _serve(self, reader, writer):
        call = Call(reader, writer, self._drives)
        self._tasks.add(asyncio.current_task())
        try:
            await call._read_description()
            self.calls.append(call)
            stand_in = asyncio.create_task(self._run(call))
            try:
                await call._read_input()
            finally:
                stand_in.cancel()
        except (asyncio.IncompleteReadError, ConnectionError):
            pass  # The Windows process has ended.
        finally:
            call.running = False
            writer.close()
            self._tasks.discard(asyncio.current_task())

    async def _run(self, call):
        try:
            code = await self.programs[call.program](call)
        except ConnectionError:
            return
        except Exception:
            traceback.print_exc()
            await call.write_error(f"the lab's stand-in for {call.program} failed\r\n".encode())
            code = 1
        await call._send(b"X", struct.pack("<I", code & 0xFFFFFFFF))
