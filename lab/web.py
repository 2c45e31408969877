"""The frame of the lab's web hosts: addresses, certificates, a record of requests, and faults on demand."""

import asyncio
import dataclasses
import json
import math
from typing import Optional

from aiohttp import web
from yarl import URL

from .authority import Authority


@dataclasses.dataclass
class Request:
    """A request as a host received it."""

    method: str
    url: URL
    headers: dict
    body: bytes
    caller: str  # The address that it came from.
    address: str  # The host's address that it came to.

    def json(self):
        return json.loads(self.body)


@dataclasses.dataclass
class _Fault:
    path: str
    times: float
    delay: float = 0
    status: Optional[int] = None
    body: bytes = b""
    headers: Optional[dict] = None


class Host:
    """A web service of the lab. A subclass in lab/hosts/ sets `urls` and defines `handle`.

    It answers every request to those URLs' hosts whose path begins with the URL's path, so services may share a host.
    """

    urls = []
    fixed_addresses = {}  # By host name, for those that the app also reaches by a fixed address.

    def __init__(self, lab):
        self.lab = lab
        self.reset()

    async def handle(self, request: web.Request) -> web.StreamResponse:
        raise NotImplementedError

    def reset(self):
        """Returns to the state of a fresh lab. A host with state of its own extends this."""
        self.requests = []
        self.heal()

    # Each fault applies to the next `times` requests whose path contains `path`.

    def slow(self, seconds, *, path="", times=math.inf):
        self._faults.append(_Fault(path, times, delay=seconds))

    def silent(self, *, path="", times=math.inf):
        self.slow(3600, path=path, times=times)

    def wrong(self, status, body=b"", headers=None, *, path="", times=math.inf):
        self._faults.append(_Fault(path, times, status=status, body=body, headers=headers))

    def heal(self):
        self._faults = []

    async def serve(self, request):
        address = request.transport.get_extra_info("sockname")[0]
        body = await request.read()
        self.requests.append(Request(request.method, request.url, request.headers, body, request.remote, address))
        for fault in [fault for fault in self._faults if fault.times > 0 and fault.path in request.path]:
            fault.times -= 1
            await asyncio.sleep(fault.delay)
            if fault.status:
                return web.Response(status=fault.status, body=fault.body, headers=fault.headers)
        return await self.handle(request)


def _http_context(authority, name):
    """As web servers do: names the one protocol that the hosts speak to a client that asks, and agrees on a cheap key
    exchange, P-256, which every TLS client has, whatever this machine's OpenSSL prefers."""
    context = authority.server_context([name])
    context.set_alpn_protocols(["http/1.1"])
    context.set_ecdh_curve("prime256v1")  # Debian's Python names one group only.
    return context


class Web:
    """Serves each host name on an address of its own, over HTTP and HTTPS."""

    def __init__(self, background, network, authority):
        self._background, self._network, self._authority = background, network, authority
        self._routes = []
        self._addresses = set()
        self._contexts = {}
        self._runner = background.run(self._start())

    def add(self, host):
        for name, address in host.fixed_addresses.items():
            self._network.point(name, address)
        for url in map(URL, host.urls):
            self._routes.append((url, host))
            self._listen(url.host)
        self._routes.sort(key=lambda route: len(route[0].path), reverse=True)

    async def _start(self):
        application = web.Application(client_max_size=64 << 20)
        application.router.add_route("*", "/{path:.*}", self._dispatch)
        runner = web.AppRunner(application, access_log=None)
        await runner.setup()
        return runner

    def _listen(self, name):
        if name in self._contexts:
            return
        context = self._contexts[name] = _http_context(self._authority, name)
        context.sni_callback = self._choose_certificate
        address = self._network.address_of(name)
        if address not in self._addresses:
            self._addresses.add(address)
            self._background.run(web.TCPSite(self._runner, address, 443, ssl_context=context).start())
            self._background.run(web.TCPSite(self._runner, address, 80).start())

    def present_stranger(self, name):
        """The name, pointed at one of the lab's web addresses, gets a certificate of an authority that nobody trusts."""
        self._contexts[name] = _http_context(Authority(name="Stranger", trusted=False), name)

    def _choose_certificate(self, connection, name, _):
        if name in self._contexts:
            connection.context = self._contexts[name]

    async def _dispatch(self, request):
        for url, host in self._routes:
            if request.url.host == url.host and request.path.startswith(url.path):
                return await host.serve(request)
        raise web.HTTPNotFound()
