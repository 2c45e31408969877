"""The ordinary sites by which the app tells whether the network is open."""

from aiohttp import web

from ..profile import OPERATOR
from ..web import Host


class Sites(Host):
    urls = [f"https://{OPERATOR['connectivityHost']}/", *OPERATOR["domesticSites"], *OPERATOR["foreignSites"]]

    async def handle(self, request):
        return web.Response(status=204) if request.path == "/generate_204" else web.Response(text=request.host)
