"""The content network's trace endpoint, which tells a caller its address and country."""

from aiohttp import web

from ..profile import OPERATOR
from ..web import Host


class Trace(Host):
    urls = [f"https://{host}/cdn-cgi/trace" for host in (OPERATOR["traceHost"], *OPERATOR["traceAddresses"])]
    countries = {}  # By the caller's address. Any other caller is at home.

    async def handle(self, request):
        country = self.countries.get(request.remote, "RU")
        return web.Response(text=f"h={request.host}\nip={request.remote}\nloc={country}\n")
