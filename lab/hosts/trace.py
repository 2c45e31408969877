"""The content network's trace endpoint, which tells a caller its address and country."""

from aiohttp import web

from ..profile import OPERATOR
from ..web import Host


class Trace(Host):
    urls = [f"https://{host}/cdn-cgi/trace" for host in (OPERATOR["traceHost"], *OPERATOR["traceAddresses"])]

    async def handle(self, request):
        exits = {server.exit_address: server.country for server in self.lab.servers.values()}
        country = exits.get(request.remote, "RU")  # Any other caller is at home.
        return web.Response(text=f"h={request.host}\nip={request.remote}\nloc={country}\n")
