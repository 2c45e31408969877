"""The services that answer with nothing but the caller's address."""

from aiohttp import web

from ..profile import OPERATOR
from ..web import Host


class Echo(Host):
    urls = OPERATOR["echoUrls"]

    async def handle(self, request):
        return web.Response(text=f"{request.remote}\n")
