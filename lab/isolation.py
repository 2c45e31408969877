"""The namespaces that keep a lab apart from the machine and from other labs."""

import os
import subprocess

from .paths import REPOSITORY, SCRATCH

_MARK = "KIVO_LAB"


def is_isolated():
    return _MARK in os.environ


def isolated(command):
    """The command line that runs `command` in fresh namespaces.

    When the command or its caller ends, the kernel ends every other process of the lab and frees its files.
    """
    SCRATCH.mkdir(parents=True, exist_ok=True)
    return [
        *["env", f"{_MARK}=1", f"PYTHONPATH={REPOSITORY}"],
        *["setpriv", "--pdeathsig", "KILL"],
        *["unshare", "--map-root-user", "--net", "--mount", "--ipc", "--pid", "--mount-proc", "--kill-child"],
        *["sh", "-c", '"$@"; exit $?', "lab-init"],  # As the first process, the shell collects the orphans.
        *command,
    ]


def mount_scratch():
    if not is_isolated():
        raise RuntimeError("a lab needs its own namespaces: start it with ./dev run, ./dev lab or ./dev e2e")
    subprocess.run(["mount", "-t", "tmpfs", "lab", SCRATCH], check=True)


def replace_file(path, text):
    """Gives a file of the machine another content, as seen from this lab only. Returns the file to write to."""
    replacement = SCRATCH / os.path.basename(path)
    replacement.write_text(text)
    subprocess.run(["mount", "--bind", replacement, path], check=True)
    return replacement


def forget_outside_settings():
    """Drops the inherited variables that would send traffic elsewhere, trust other roots or configure Wine."""
    for name in list(os.environ):
        if name.upper().endswith(("_PROXY", "_CA_BUNDLE", "_CA_CERTS", "_CAINFO")) or name.startswith("SSL_CERT_"):
            del os.environ[name]
    for name in ("WINEARCH", "WINEDLLOVERRIDES", "WINEPATH", "KIVOVPN_DEV_INSTANCE"):
        os.environ.pop(name, None)
