"""Checks what an operator supplies, and makes the release from it and from the programs in build/release/."""

import argparse
import ipaddress
import json
import re
import sys
from pathlib import Path

from cryptography.hazmat.primitives import serialization

import release
from release import ROOT, Refusal

sys.path.append(str(ROOT / "cmake"))
import operator_profile  # noqa: E402

BUILD = ROOT / "build/release"
OUTPUT = ROOT / "build/package"
CORE_FILES = ["xray.exe", "wintun.dll", "geoip.dat", "geosite.dat", "LICENSE"]
LABELS = ["deviceIdPrefix", "grantLabel", "installerLabel"]


def is_placeholder(text):
    if re.search(r"\bexample|\.(test|invalid|localhost)($|[/:?#])", text):
        return True
    try:
        return not ipaddress.IPv4Address(text).is_global
    except ValueError:
        return False


def profile_problems(profile):
    lab = json.loads((ROOT / "lab/operator.json").read_text("utf-8"))
    for name, value in profile.items():
        if any(is_placeholder(str(text)) for text in (value if isinstance(value, list) else [value])):
            yield f'"{name}" is a placeholder or a value of the lab'
        elif name in (*LABELS, "updatePublicKey") and value == lab[name]:
            yield f'"{name}" is a value of the lab'
    try:
        operator_profile.header(profile)
    except ValueError as error:
        yield str(error)


def key_problems(path, profile):
    try:
        point = operator_profile.public_point(path)
    except (OSError, TypeError, ValueError) as error:
        yield f"{path} is not an unencrypted P-256 private key in PEM: {error}"
        return
    if point == operator_profile.public_point(operator_profile.lab_private_key()):
        yield f"{path} is the lab's key"
    elif point != str(profile.get("updatePublicKey")).lower():
        yield f'{path} does not match "updatePublicKey"; its public half is {point}'


def core_problems(folder):
    if missing := [name for name in CORE_FILES if not (folder / name).is_file()]:
        yield f"{folder} lacks {', '.join(missing)}"
    if (xray := folder / "xray.exe").is_file():
        yield from release.core_problems(xray, xray.read_bytes())


def checked_profile(options):
    try:
        profile = dict(json.loads(options.operator.read_text("utf-8")))
    except (OSError, TypeError, ValueError) as error:
        raise Refusal(f"{options.operator} is not a profile: {error}")
    if problems := [*profile_problems(profile), *key_problems(options.key, profile), *core_problems(options.core)]:
        raise Refusal("\n".join(problems))
    return profile


def main():
    parser = argparse.ArgumentParser(prog="./dev package")
    parser.add_argument("--operator", metavar="FILE", type=Path, required=True, help="the operator profile")
    parser.add_argument("--core", metavar="DIR", type=Path, required=True, help="an unpacked Xray release")
    parser.add_argument("--key", metavar="FILE", type=Path, required=True, help="the private update key")
    parser.add_argument("--check", action="store_true", help=argparse.SUPPRESS)  # Prints the profile to build with.
    options = parser.parse_args()

    profile = checked_profile(options)
    if options.check:
        return print(options.operator.resolve())
    release.write_release(OUTPUT, release.VERSION, release.program_files(BUILD / "dist", options.core),
                          key=serialization.load_pem_private_key(options.key.read_bytes(), None),
                          label=profile["installerLabel"], icon=BUILD / "runner/kivovpn.ico")
    print(f"Release {release.VERSION} is in {OUTPUT}. docs/releasing.md says how to publish it.")


if __name__ == "__main__":
    try:
        main()
    except Refusal as refusal:
        sys.exit(f"No release was made:\n{refusal}")
