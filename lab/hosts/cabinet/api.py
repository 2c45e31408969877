"""What every endpoint of the cabinet shares: routing, refusals, and strict reading of a request."""

import json
import re
from urllib.parse import unquote

from aiohttp import web

ROOT = "/api/cabinet/"

_endpoints = []


class Refusal(Exception):
    """Ends a request with a status and, as the cabinet writes its errors, a "detail"."""

    def __init__(self, status, detail):
        self.response = web.json_response({"detail": detail}, status=status)


def endpoint(method, path, *, bearer=False, body=None):
    """Registers `handler(cabinet, ...)`, which returns the answer's object, or None for "not yet".

    The handler also gets `account` with `bearer`, each {name} of the path, and each member of `body`, which maps the
    names that a request must have, and no others, to their types.
    """

    def register(handler):
        pattern = re.compile(re.sub(r"{(\w+)}", r"(?P<\1>[^/]+)", ROOT + path))
        _endpoints.append((method, pattern, bearer, body or {}, handler))
        return handler

    return register


async def answer(cabinet, request):
    try:
        result = _call(cabinet, request, await request.read())
    except Refusal as refusal:
        return refusal.response
    return web.json_response({}, status=202) if result is None else web.json_response(result)


def _call(cabinet, request, data):
    if not request.secure or not request.headers.get("user-agent", "").startswith("KivoVPN/"):
        raise Refusal(400, "Only the app may call, and only over HTTPS")
    if "x-hwid" in request.headers:
        raise Refusal(400, "The device id is not for the cabinet")
    for method, pattern, bearer, body, handler in _endpoints:
        if method == request.method and (match := pattern.fullmatch(request.url.raw_path)):
            arguments = {name: unquote(value) for name, value in match.groupdict().items()}
            arguments |= _caller(cabinet, request, bearer) | _members(request, data, body)
            return handler(cabinet, **arguments)
    raise Refusal(404, "Not Found")


def _caller(cabinet, request, bearer):
    header = request.headers.get("authorization")
    if not bearer:
        if header:
            raise Refusal(400, "This endpoint takes no token")
        return {}
    scheme, _, token = (header or "").partition(" ")
    if scheme != "Bearer" or not (account := cabinet.access_tokens.get(token)):
        raise Refusal(401, "Invalid or expired token")
    return {"account": account}


def _members(request, data, types):
    try:
        members = json.loads(data) if data else {}
    except ValueError:
        members = None
    if (
        not isinstance(members, dict)
        or (data and request.content_type != "application/json")
        or members.keys() != types.keys()
        or not all(isinstance(members[name], kind) for name, kind in types.items())
    ):
        raise Refusal(422, [{"msg": f"The body must be a JSON object of {sorted(types)}"}])
    return members
