"""Turns a program folder into a signed release: the installer, the file list, the files by hash and the manifests."""

import hashlib
import json
import os
import re
import shutil
import subprocess
from pathlib import Path

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, utils

ROOT = Path(__file__).resolve().parent.parent
VERSION = re.search(r"project\(KivoVPN VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text())[1]

# The service's limits (service/portable/).
MAX_ENTRIES = 4000
MAX_LIST_SIZE = 512 << 10
MAX_FILE_SIZE = 256 << 20

# Whose Debian copyright file goes into licenses/, by the name that it gets there.
LICENSED_PACKAGES = {
    "boost": "libboost1.81-dev",
    "flags": "iso-flags-svg",
    "gcc-runtime": "gcc-mingw-w64-base",
    "inter": "fonts-inter",
    "json": "nlohmann-json3-dev",
    "libgcrypt": "libgcrypt-mingw-w64-dev",
    "libgpg-error": "libgpg-error-mingw-w64-dev",
    "material-icons": "fonts-material-design-icons-iconfont",
    "mingw-w64": "mingw-w64-common",
    "nsis": "nsis-common",
    "protozero": "libprotozero-dev",
    "qcoro": "qcoro-qt6-dev",
    "qt": "qt6-base-dev",
}


# Names that the shipped core must know. Its JSON names are plain text in xray.exe, and an older core ignores these
# silently: without the first, TUN mode without the kill switch has no block against leaks around the adapter.
CORE_KEYS = ["autoSystemWfpBlockLeak"]


class Refusal(Exception):
    """Why no release can be made."""


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def sign(data, key):
    """ECDSA P-256 over SHA-256, as r and s in hexadecimal."""
    return "%064x%064x" % utils.decode_dss_signature(key.sign(data, ec.ECDSA(hashes.SHA256())))


def file_list(version, files):
    """The update file list for contents by name."""
    entries = (f"{sha256(data)} {len(data)} {name}\n" for name, data in files.items())
    return f"kivovpn-update 1\nversion {version}\n{''.join(entries)}".encode()


def read_folder(folder):
    return {path.relative_to(folder).as_posix(): path.read_bytes()
            for path in sorted(folder.rglob("*")) if path.is_file()}


def write_folder(folder, files):
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


def licenses():
    """The third-party notices, with the full texts that they refer to."""
    notices = {name: Path("/usr/share/doc", package, "copyright") for name, package in LICENSED_PACKAGES.items()}
    if missing := [str(path) for path in notices.values() if not path.exists()]:
        raise Refusal(f"these licences are not installed: {', '.join(missing)}")
    texts = {name: path.read_bytes() for name, path in notices.items()}
    for common in Path("/usr/share/common-licenses").iterdir():
        if any(bytes(common) in text for text in texts.values()):
            texts[common.name] = common.read_bytes()
    texts["qrcodegen"] = Path(os.environ["KIVO_QT"], "qrcodegen/qrcodegen.hpp").read_bytes().partition(b"*/")[0]
    return {f"licenses/{name}.txt": text for name, text in texts.items()}


def program_files(dist, core):
    """Everything that is installed but version.txt, by name."""
    return read_folder(dist) | {f"core/{name}": data for name, data in read_folder(core).items()} | licenses()


def list_problems(version, files):
    """Why the service would refuse these files, or could not put them in place on Windows."""
    if not re.fullmatch(r"[0-9]{1,6}(\.[0-9]{1,6})*", version):
        yield f"{version} is not a version"
    if len(files) > MAX_ENTRIES or len(file_list(version, files)) > MAX_LIST_SIZE:
        yield "there are too many files"
    seen = set()
    for name, data in files.items():
        folded = name.lower()
        if not re.fullmatch(r"[A-Za-z0-9._+ ()@/-]{1,180}", name) or re.search(r"(^|[./ ])(/|$)", name):
            yield f"{name}: the service does not accept this name"
        if folded.startswith(("update-stage", "service-data/")) or ".kivoold" in folded:
            yield f"{name}: the service keeps this name for itself"
        if folded in seen:
            yield f"{name}: Windows takes this for the name of another file"
        if not 0 < len(data) <= MAX_FILE_SIZE:
            yield f"{name}: the service takes files of 1 to {MAX_FILE_SIZE} bytes"
        seen.add(folded)


def core_problems(name, xray):
    """Why a core may not ship, given the name and contents of its xray.exe."""
    if missing := [key for key in CORE_KEYS if key.encode() not in xray]:
        yield f"{name} does not know {', '.join(missing)}; take a newer release of Xray"


def make_installer(version, folder, icon, output, compressor):
    values = {"VERSION": version, "FILES": folder, "ICON": icon, "OUTPUT": output}
    command = ["makensis", "-V2", "-WX", "-INPUTCHARSET", "UTF8", f"-XSetCompressor {compressor}",
               *(f"-D{name}={value}" for name, value in values.items()), ROOT / "packaging/installer.nsi"]
    if subprocess.run(command, env={**os.environ, "LC_ALL": "C.UTF-8"}).returncode:
        raise Refusal("makensis failed; see above")


def write_release(folder, version, files, *, key, label, icon, compressor="/SOLID lzma"):
    """Replaces `folder` with host/ and mirror/: what is to be uploaded to each."""
    # Without version.txt in the list, the service would go on accepting every older list.
    files = files | {"version.txt": version.encode()}
    if problems := [*list_problems(version, files), *core_problems("core/xray.exe", files.get("core/xray.exe", b""))]:
        raise Refusal("\n".join(problems))

    shutil.rmtree(folder, ignore_errors=True)
    program, installer_name, list_name = folder / "program", f"KivoVPN-Setup-{version}.exe", f"files-{version}.txt"
    write_folder(program, files)
    make_installer(version, program, icon, folder / installer_name, compressor)
    installer = (folder / installer_name).read_bytes()
    shutil.rmtree(folder)

    signed_text = f"{label}\n{version}\n{installer_name}\n{sha256(installer)}\n"
    manifest = {"version": version, "url": installer_name, "sha256": sha256(installer),
                "installerSignature": sign(signed_text.encode(), key)}
    listing = file_list(version, files)
    with_files = manifest | {"files": list_name, "filesSignature": sign(listing, key)}

    # The mirror has no sub-folders, so its manifest names no file list and the app asks the host for one.
    write_folder(folder / "mirror", {installer_name: installer, "windows.json": json.dumps(manifest, indent=2).encode()})
    write_folder(folder / "host", {
        **{f"files/{sha256(data)}": data for data in files.values()},
        list_name: listing,
        installer_name: installer,
        "windows.json": json.dumps(with_files, indent=2).encode(),
    })
