"""The two public resolvers, which answer the JSON form of DNS over HTTPS."""

from aiohttp import web

from ..profile import OPERATOR
from ..web import Host

_TYPE_A = 1
_NO_SUCH_NAME = 3


class Dns(Host):
    urls = OPERATOR["dnsOverHttpsUrls"]

    def reset(self):
        super().reset()
        self.records = {}  # Where these resolvers differ from the system's: a name's address, or None.

    async def handle(self, request):
        name = request.query.get("name", "")
        address = self.records.get(name, self.lab.network.look_up(name))
        answer = {"Status": _NO_SUCH_NAME}
        if address:
            answer = {"Status": 0, "Answer": [{"name": name, "type": _TYPE_A, "TTL": 60, "data": address}]}
        return web.json_response(answer, content_type="application/dns-json")
