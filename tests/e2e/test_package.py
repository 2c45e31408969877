"""What the release tool refuses."""

import json
import subprocess
import sys

import pytest
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ec

from lab import releases
from lab.paths import CACHE, REPOSITORY

KNOWING_CORE = b'"autoSystemRoutingTable" "autoSystemWfpBlockLeak"'  # A core's JSON names are plain text in it.


def make_key(path):
    key = ec.generate_private_key(ec.SECP256R1())
    path.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                       serialization.NoEncryption()))
    point = key.public_key().public_numbers()
    return f"{point.x:064x}{point.y:064x}"


def test_package_names_what_is_wrong_with_the_operators_inputs(tmp_path):
    example = REPOSITORY / "packaging/operator.example.json"
    profile = json.loads(example.read_text().replace("example", "shipped"))
    profile |= {"updateAddress": "1.2.3.4", "updatePublicKey": make_key(tmp_path / "key.pem")}
    (tmp_path / "operator.json").write_text(json.dumps(profile))
    make_key(tmp_path / "other.pem")
    core = dict.fromkeys(["wintun.dll", "geoip.dat", "geosite.dat", "LICENSE"], b"x")
    releases.write_folder(tmp_path / "core", core | {"xray.exe": KNOWING_CORE})
    releases.write_folder(tmp_path / "old-core", core | {"xray.exe": b'"autoSystemRoutingTable"'})

    def refusal(operator="operator.json", core="core", key="key.pem"):
        tool = [sys.executable, REPOSITORY / "packaging/package.py", "--check"]
        result = subprocess.run([*tool, "--operator", operator, "--core", core, "--key", key], cwd=tmp_path,
                                capture_output=True, text=True)
        assert bool(result.returncode) == bool(result.stderr) and "Traceback" not in result.stderr
        return result.stderr

    assert refusal() == ""
    for name in ("subscriptionHost", "updateAddress", "updateMirror", "installerLabel", "updatePublicKey"):
        assert f'"{name}"' in refusal(operator=example)
        assert f'"{name}"' in refusal(operator=REPOSITORY / "lab/operator.json")
    assert "does not match" in refusal(key="other.pem")
    assert "is the lab's key" in refusal(key=CACHE / "lab-update-key.pem")
    assert "not an unencrypted P-256 private key" in refusal(key="operator.json")
    assert "lacks xray.exe" in refusal(core=".")
    both = refusal(operator=example, core="old-core")
    assert '"subscriptionHost"' in both and "old-core/xray.exe does not know autoSystemWfpBlockLeak" in both


@pytest.mark.parametrize("name, contents", [
    *((name, b"x") for name in ["Update-Stage/0", "core/XRAY.exe", "Version.txt", "core/a.", "core /a", "core/é"]),
    ("core/a.kivoold1", b"x"),
    ("core/empty", b""),
])
def test_release_holds_no_file_that_the_service_could_not_install(tmp_path, name, contents):
    with pytest.raises(releases.Refusal, match=f"(?i){name}"):
        releases.write_release(tmp_path / "release", "1.0", {"core/xray.exe": KNOWING_CORE, name: contents})


def test_no_release_ships_a_core_that_lacks_the_tun_leak_block(tmp_path):
    with pytest.raises(releases.Refusal, match="core/xray.exe does not know autoSystemWfpBlockLeak"):
        releases.write_release(tmp_path / "release", "1.0", {"core/xray.exe": b'"autoSystemRoutingTable"'})
