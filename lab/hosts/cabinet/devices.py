"""The devices of a subscription, and the pairing of a TV."""

from .api import Refusal, endpoint


def _device(account, hwid):
    if hwid not in account.plan.devices:
        raise Refusal(404, "Device not found")
    return account.plan.devices[hwid]


def _waiting_tv(device):
    if not device:
        raise Refusal(404, "Invalid or expired code")
    return device


def _description(device):
    return {"device_model": device.model, "platform": device.platform, "os_version": device.os_version}


@endpoint("GET", "subscription/devices", bearer=True)
def list_devices(_, account):
    devices = [
        {"hwid": device.hwid, "local_name": device.name, "created_at": device.last_seen.isoformat()}
        | _description(device)
        for device in account.plan.devices.values()
    ]
    return {"devices": devices, "total": len(devices), "device_limit": account.plan.device_limit}


@endpoint("GET", "app/devices", bearer=True)
def list_clients(_, account):
    return {
        "devices": [
            {
                "hwid": device.hwid,
                "user_agent": device.user_agent,
                "os_version": device.os_version,
                "country": device.country,
                "via_vpn": not device.country,
                "created_at": device.first_seen.isoformat(),
            }
            for device in account.plan.devices.values()
        ]
    }


@endpoint("DELETE", "subscription/devices/{hwid}", bearer=True)
def remove(_, account, hwid):
    del account.plan.devices[_device(account, hwid).hwid]
    return {}


@endpoint("PATCH", "subscription/devices/{hwid}/name", bearer=True, body={"name": (str, type(None))})
def rename(_, account, hwid, name):
    if name is not None and not 0 < len(name) <= 40:
        raise Refusal(422, [{"msg": "A name has 1 to 40 characters"}])
    _device(account, hwid).name = name
    return {}


@endpoint("POST", "app/pair/info", bearer=True, body={"code": str})
def pair_info(cabinet, account, code):
    return _description(_waiting_tv(cabinet.pair_codes.get(code)))


@endpoint("POST", "app/pair/approve", bearer=True, body={"code": str})
def approve_pair(cabinet, account, code):
    if len(account.plan.devices) >= account.plan.device_limit:
        raise Refusal(403, "Device limit reached")
    device = _waiting_tv(cabinet.pair_codes.take(code))
    account.plan.devices[device.hwid] = device
    return {}
