"""`route print -4 0.0.0.0`: the default routes of the lab's network."""

import json
import subprocess

_RULE = "=" * 75


def _query(*arguments):
    return json.loads(subprocess.run(["ip", "-json", "-4", *arguments], capture_output=True, check=True).stdout)


def _row(destination, mask, gateway, interface, metric):
    return f"{destination:>19}{mask:>15}{gateway:>17}{interface:>17}{metric:>7}"


def _default_route(route):
    interface = _query("address", "show", route["dev"])[0]["addr_info"][0]["local"]
    return _row("0.0.0.0", "0.0.0.0", route.get("gateway", "On-link"), interface, route.get("metric", 0))


async def main(call):
    heading = _row("Network Destination", "Netmask", "Gateway", "Interface", "Metric")
    routes = [_default_route(route) for route in _query("route", "show", "default")] or ["  None"]
    await call.write_lines(["IPv4 Route Table", _RULE, "Active Routes:", heading, *routes, _RULE])
    return 0
