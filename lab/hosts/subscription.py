"""The subscription host: a list of server links with the account's headers, and the panel's templates under /json."""

import base64
import time
from urllib.parse import quote

from aiohttp import web
from yarl import URL

from ..profile import OPERATOR, SUBSCRIPTION_URL
from ..web import Host

_DAY = 86400
_GIB = 1 << 30
_LOCAL_OUTBOUNDS = [{"tag": "direct", "protocol": "freedom"}, {"tag": "block", "protocol": "blackhole"}]
_RULES = [
    {"type": "field", "domain": ["geosite:category-ads"], "outboundTag": "block"},
    {"type": "field", "domain": ["geosite:category-ru"], "outboundTag": "direct"},
]


def _encoded(text):
    return base64.b64encode(text.encode()).decode()


def _template(name, servers, fallback=None):
    outbounds = [server.outbound(f"proxy-{n}" if n else "proxy") for n, server in enumerate(servers)]
    routing = {"rules": list(_RULES)}
    template = {"remarks": name}
    if fallback:
        outbounds.append(fallback.outbound("spare"))
        routing["balancers"] = [{"tag": "pool", "selector": ["proxy"], "fallbackTag": "spare"}]
        routing["rules"].append({"type": "field", "network": "tcp,udp", "balancerTag": "pool"})
        template["observatory"] = {"subjectSelector": ["proxy"]}  # A real core takes no fallback without one.
    return template | {"outbounds": outbounds + _LOCAL_OUTBOUNDS, "routing": routing}


class Subscription(Host):
    """A test changes the attributes that `reset` sets.

    As it comes, "jp" and "ru" have no template, "us" has "gb" as its spare, and one automatic group chooses among the
    first four locations, with "gb" as its fallback.
    """

    urls = [f"https://{OPERATOR['subscriptionHost']}/"]

    def reset(self):
        super().reset()
        servers, now = self.lab.servers, int(time.time())
        self.paths = {URL(SUBSCRIPTION_URL).path}  # The cabinet's accounts have links of their own.
        self.links = [server.link for server in servers.values()]
        self.notes = []
        self.in_base64 = True
        self.templates = [
            _template("Авто-выбор", [servers[key] for key in ("nl", "de", "fi", "se")], servers["gb"]),
            *(_template(servers[key].name, [servers[key]]) for key in ("nl", "de", "fi", "se", "gb")),
            _template(servers["us"].name, [servers["us"]], servers["gb"]),
        ]
        self.usage = {"upload": 3 * _GIB, "download": 41 * _GIB, "total": 200 * _GIB, "expire": now + 47 * _DAY}
        self.headers = {"profile-update-interval": "12", "subscription-refill-date": str(now + 17 * _DAY)}
        self.announcement = None
        self.device_limit = 5
        self.devices = set()

    def account_headers(self, usage):
        headers = {"subscription-userinfo": "; ".join(f"{name}={value}" for name, value in usage.items())}
        if self.announcement:
            headers["announce"] = f"base64:{_encoded(self.announcement)}"
        return headers | self.headers

    def body(self):
        notes = [f"vless://00000000-0000-0000-0000-000000000000@0.0.0.0:1#{quote(note)}" for note in self.notes]
        text = "\n".join(notes + self.links)
        return _encoded(text) if self.in_base64 else text

    async def handle(self, request):
        path = request.path.removesuffix("/json").rstrip("/")
        subscriber = self if path in self.paths else self.lab.hosts.cabinet.plan_at(path)
        if not subscriber:
            raise web.HTTPNotFound()
        if not (device := request.headers.get("x-hwid")):
            raise web.HTTPForbidden(headers={"x-hwid-not-supported": "true"})
        if not subscriber.admit(device, request.headers):
            raise web.HTTPForbidden(headers={"x-hwid-max-devices-reached": "true"})
        if request.path.endswith("/json"):
            return web.json_response(self.templates)
        return web.Response(text=self.body(), headers=self.account_headers(subscriber.usage))

    def admit(self, device, _):
        if len(self.devices) < self.device_limit:
            self.devices.add(device)
        return device in self.devices
