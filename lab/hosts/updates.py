"""The update host and its mirror."""

from aiohttp import web

from ..profile import OPERATOR
from ..releases import VERSION
from ..web import Host

_HOST, _MIRROR = f"https://{OPERATOR['updateHost']}/", OPERATOR["updateMirror"]


class Updates(Host):
    """Announces the build's own version until a test publishes a folder that lab/releases.py has written."""

    urls = [_HOST, _MIRROR]
    fixed_addresses = {OPERATOR["updateHost"]: OPERATOR["updateAddress"]}

    def reset(self):
        super().reset()
        self._release = None
        self._spoilers = {}

    def publish(self, release):
        self._release = release

    def tamper(self, path):
        """Changes every file whose address contains `path`, but not its size; a file list stays well-formed."""
        self._spoilers[path] = self._send_tampered

    def cut(self, path):
        """Breaks off every such file's download half-way."""
        self._spoilers[path] = self._send_half

    async def handle(self, request):
        if not self._release:
            return web.json_response({"version": VERSION, "url": f"KivoVPN-Setup-{VERSION}.exe", "sha256": "0" * 64})
        on_host = request.url.host == OPERATOR["updateHost"]
        file = self._release / (f"host{request.path}" if on_host else f"mirror/{request.url.name}")
        if not file.is_file():
            raise web.HTTPNotFound()
        for path, send in self._spoilers.items():
            if path in request.path:
                return await send(request, file.read_bytes())
        return web.Response(body=file.read_bytes())

    @staticmethod
    async def _send_tampered(_, body):
        return web.Response(body=body.replace(b"licenses/", b"licences/", 1) if b"licenses/" in body else body[::-1])

    @staticmethod
    async def _send_half(request, body):
        response = web.StreamResponse(headers={"Content-Length": str(len(body))})
        await response.prepare(request)
        await response.write(body[: len(body) // 2])
        request.transport.abort()
        return response
