"""Releases made with the operator's own tool, and signed with the key that the lab's build trusts."""

import shutil
import sys
import tempfile
from pathlib import Path

from cryptography.hazmat.primitives import serialization

from .geo_files import write_geo_files
from .paths import CACHE, DIST, REPOSITORY, TOOLS
from .profile import OPERATOR

sys.path.append(str(REPOSITORY / "packaging"))  # As a package, its name would be that of one of Python's.
import release  # noqa: E402

Refusal, VERSION, file_list = release.Refusal, release.VERSION, release.file_list
read_folder, write_folder = release.read_folder, release.write_folder

NEWER = "9" + VERSION[1:]


def _key():
    return serialization.load_pem_private_key((CACHE / "lab-update-key.pem").read_bytes(), None)


def sign(data, key=None):
    return release.sign(data, key or _key())


def program_files():
    """The lab's build with the stand-in for the core, by name."""
    with tempfile.TemporaryDirectory() as core:
        shutil.copy(TOOLS / "relay.exe", Path(core, "xray.exe"))
        write_geo_files(Path(core))
        return release.program_files(DIST, Path(core))


def as_newer(files):
    """The same programs, each patched so that it can be told to be version NEWER."""
    # The end of the service's greeting, which the compiler stores apart from its beginning.
    changed = {"kivovpn-service.exe": files["kivovpn-service.exe"].replace(b"ce 3", b"ce 4")}
    for name, encoding in (("kivovpn.exe", "utf-16-le"), ("data/app.dll", "ascii")):
        changed[name] = files[name].replace(VERSION.encode(encoding), NEWER.encode(encoding))
    return files | changed


def write_release(folder, version, files):
    release.write_release(folder, version, files, key=_key(), label=OPERATOR["installerLabel"],
                          icon=DIST.parent / "runner/kivovpn.ico", compressor="zlib")
    return folder


if __name__ == "__main__":
    print(f"The lab's release is in {write_release(REPOSITORY / 'build/package-lab', VERSION, program_files())}.")
