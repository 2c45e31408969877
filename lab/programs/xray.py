"""`xray run -c FILE` and `xray run -c stdin:`, played by v2ray on the same document less what v2ray does not know.

First it judges the document as a real core would: one that a real core refuses ends it with the reason and the exit
code 23, one that a real core crashes on with the exit code 2, and it notes the keys that a real core does not know,
for the test to fail on (`faults`). A test may have it refuse more (`refusing`). With KIVO_LAB_XRAY
naming a Linux build of Xray, that runs instead of v2ray. Neither gets the TUN inbound: in the lab only what is sent
to one of the core's HTTP inbounds goes through the tunnel.
"""

import asyncio
import contextlib
import json
import os
import re
import socket

from aiohttp import web

from .. import xray_rules
from ..geo_files import category_names

_API = "lab-api"
_API_ADDRESS = "127.0.0.2"  # Here the number of the metrics port is sure to be free a second time.
_COUNTER = re.compile(r'name: "outbound>>>(.*)>>>traffic>>>(\w+)"(?:\s+value: (\d+))?')
_REFUSED = 23  # A real core's exit code for a document that it cannot load.
_CRASHED = 2  # A Go panic's.
_VERDICT = "Failed to start: main: failed to load config files: [stdin:] > "


def faults(calls, templates):
    """What a real core would have refused or not known in the documents of these calls, but for the keys that the
    subscription's templates brought themselves."""
    brought = {key.lower() for key in xray_rules.unknown_keys(templates)}
    for call in calls:
        if refusal := getattr(call, "refusal", None):
            yield f"a real core refuses the document: {refusal}"
        if keys := [key for key in getattr(call, "unknown_keys", []) if key.lower() not in brought]:
            yield f"a real core does not know {', '.join(dict.fromkeys(keys))}"


def refusing(*values):
    """The core, refusing also every outbound that holds one of the values, as a real core refuses one that it cannot
    build: by its tag. Such refusals are the test's own, and no faults."""

    async def stand_in(call):
        return await main(call, values)

    return stand_in


def _is_known(outbound):
    stream = outbound.get("streamSettings", {})
    users = [user for server in outbound.get("settings", {}).get("vnext", []) for user in server.get("users", [])]
    return (
        outbound.get("protocol") != "hysteria"
        and stream.get("network", "tcp") in ("tcp", "ws")
        and stream.get("security", "none") in ("none", "tls")
        # Unlike Xray, v2ray takes neither VLESS encryption nor a user id that is no UUID.
        and all(user.get("encryption") == "none" and xray_rules.UUID.fullmatch(str(user.get("id"))) for user in users)
    )


def _adapt_to_v2ray(document):
    # A server that v2ray cannot talk to is one that carries nothing.
    document["outbounds"] = [
        outbound if _is_known(outbound) else {"tag": outbound.get("tag"), "protocol": "blackhole"}
        for outbound in document.get("outbounds", [])
    ]
    routing = document.setdefault("routing", {})
    routing["rules"] = [
        {"source" if key == "sourceIP" else key: value for key, value in rule.items()}
        for rule in routing.get("rules", [])
        if "process" not in rule
    ]


def _add_counter_api(document, port):
    document["api"] = {"tag": _API, "services": ["StatsService"]}
    listener = {"tag": _API, "listen": _API_ADDRESS, "port": port}
    document["inbounds"].append({**listener, "protocol": "dokodemo-door", "settings": {"address": _API_ADDRESS}})
    document["routing"]["rules"].insert(0, {"type": "field", "inboundTag": [_API], "outboundTag": _API})


async def _read_counters(port):
    command = ["v2ctl", "api", f"--server={_API_ADDRESS}:{port}", "StatsService.QueryStats", 'pattern: "outbound"']
    process = await asyncio.create_subprocess_exec(*command, stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.STDOUT)
    output, _ = await process.communicate()
    counters = {}
    for tag, direction, value in _COUNTER.findall(output.decode()):
        counters.setdefault(tag, {})[direction] = int(value or 0)
    return counters


@contextlib.asynccontextmanager
async def _metrics_endpoint(document):
    """Serves /debug/vars from v2ray's counters, where the document asks for it."""

    async def variables(_):
        return web.json_response({"stats": {"outbound": await _read_counters(port)}})

    if "metrics" not in document:
        yield
        return
    address, port = document.pop("metrics")["listen"].split(":")
    _add_counter_api(document, int(port))
    application = web.Application()
    application.router.add_get("/debug/vars", variables)
    runner = web.AppRunner(application, access_log=None)
    await runner.setup()
    try:
        await web.TCPSite(runner, address, int(port)).start()
        yield
    finally:
        await runner.cleanup()


async def _hold_lan_port(call, document):
    """A killed core frees its ports at once, and the app may take the LAN port again right after. v2ray would free
    it a moment later, so the Windows process holds it and v2ray listens on another port behind it."""
    for inbound in document["inbounds"]:
        if inbound.get("tag") == "lan-in":
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                target = probe.getsockname()[1]
            await call.hold_port(inbound["port"], target)
            inbound |= {"listen": "127.0.0.1", "port": target,
                        "streamSettings": {"network": "tcp", "tcpSettings": {"acceptProxyProtocol": True}}}


async def main(call, refused_values=()):
    source = call.arguments[call.arguments.index("-c") + 1]
    text = await call.stdin.read() if source == "stdin:" else call.unix_path(source).read_bytes()
    call.document = json.loads(text)  # For tests: what the app asked for.
    assets = call.unix_path(call.environment["XRAY_LOCATION_ASSET"])
    call.unknown_keys = xray_rules.unknown_keys(call.document)
    for outbound in call.document.get("outbounds", []):
        if value := next((value for value in refused_values if value in json.dumps(outbound)), None):
            reason = f"failed to build outbound config with tag {outbound.get('tag')} > infra/conf: the lab refuses {value}"
            await call.write(f"{_VERDICT}{reason}\r\n".encode())
            return _REFUSED
    try:
        xray_rules.check(call.document, category_names(assets / "geosite.dat"), category_names(assets / "geoip.dat"))
    except xray_rules.Crashed as crash:
        call.refusal = f"it crashes: {crash}"
        await call.write(f"{crash}\r\n\r\ngoroutine 1 [running]:\r\n".encode())
        return _CRASHED
    except xray_rules.Refused as refusal:
        call.refusal = str(refusal)
        await call.write(f"{_VERDICT}{refusal}\r\n".encode())
        return _REFUSED

    document = json.loads(text)
    document["inbounds"] = [inbound for inbound in document.get("inbounds", []) if inbound.get("protocol") != "tun"]
    environment = {**os.environ, "XRAY_LOCATION_ASSET": str(assets), "V2RAY_LOCATION_ASSET": str(assets)}
    await _hold_lan_port(call, document)

    if xray := os.environ.get("KIVO_LAB_XRAY"):
        return await call.run([xray, "run", "-c", "stdin:"], json.dumps(document).encode(), env=environment)
    _adapt_to_v2ray(document)
    async with _metrics_endpoint(document):
        return await call.run(["v2ray", "-config", "stdin:"], json.dumps(document).encode(), env=environment)
