"""The lab's own promises, on which the other tests rely."""

import os
import socket
import subprocess
import urllib.request

import pytest

from lab.network import CARD_ADDRESS, GATEWAY
from lab.profile import OPERATOR
from lab.waiting import wait_until

SYSTEM = r"C:\windows\system32"


def test_hosts_are_trusted_and_see_the_caller(lab):
    with urllib.request.urlopen(os.environ["KIVO_TRACE_URL"]) as answer:
        assert f"ip={CARD_ADDRESS}" in answer.read().decode().splitlines()

    lab.hosts.trace.wrong(503, times=1)
    with pytest.raises(urllib.error.HTTPError, match="503"):
        urllib.request.urlopen(os.environ["KIVO_TRACE_URL"])
    urllib.request.urlopen(os.environ["KIVO_TRACE_URL"]).close()
    assert len(lab.hosts.trace.requests) == 3


def test_hosts_agree_on_the_key_exchange_of_web_servers(lab):
    """Not on what this machine's OpenSSL prefers: on one that puts P-384 first, each handshake cost the hosts some
    4 ms and bound a check through thousands of servers."""
    host = OPERATOR["traceHost"]
    hello = subprocess.run(
        ["openssl", "s_client", "-connect", f"{lab.network.address_of(host)}:443", "-servername", host,
         "-groups", "P-384:P-256:X25519"],
        input="", capture_output=True, text=True, timeout=30).stdout
    assert "Server Temp Key: ECDH, prime256v1, 256 bits" in hello


def test_stand_ins_answer_as_windows_programs_do(lab):
    routes = lab.wine.run(rf"{SYSTEM}\route.exe", "print", "-4", "0.0.0.0").stdout
    assert ["0.0.0.0", "0.0.0.0", GATEWAY, CARD_ADDRESS, "25"] in [line.split() for line in routes.splitlines()]

    tasks = lab.wine.run(rf"{SYSTEM}\tasklist.exe", "/fo", "csv", "/nh", "/fi", "SESSIONNAME ne Services").stdout
    assert '"tasklist.exe",' in tasks and "service" not in tasks

    with socket.create_server((CARD_ADDRESS, 5000)), socket.create_connection((CARD_ADDRESS, 5000)):
        assert f"TCP    {CARD_ADDRESS}:5000 " in lab.wine.run(rf"{SYSTEM}\netstat.exe", "-n", "-p", "TCP").stdout

    powershell = rf"{SYSTEM}\WindowsPowerShell\v1.0\powershell.exe"
    assert "Private" in lab.wine.run(powershell, "-Command", "Get-NetConnectionProfile").stdout


def test_relay_passes_arguments_environment_input_output_and_exit_code(lab):
    async def core(call):
        await call.write(f"{call.arguments} {call.environment['PLACE']} ".encode() + await call.stdin.read())
        await call.write_error(b"warning")
        return 23

    lab.relay.programs["xray"] = core
    text = "x" * 300_000
    program = lab.app.program_dir / "core/xray.exe"
    result = lab.wine.run(program, "a b", "é", input=text, env={**os.environ, "PLACE": "here"}, check=False)
    assert (result.returncode, result.stdout, result.stderr) == (23, f"['a b', 'é'] here {text}", "warning")


def test_killing_the_windows_process_ends_its_stand_in(lab):
    lab.relay.programs["xray"] = lambda call: call.run(["sh", "-c", "echo $$; exec sleep 600"])
    process = lab.wine.start(lab.app.program_dir / "core/xray.exe", stdout=subprocess.PIPE)
    worker = int(process.stdout.readline())

    lab.wine.run("taskkill", "/PID", lab.relay.calls_of("xray")[0].pid, "/F")
    wait_until(lambda: not os.path.exists(f"/proc/{worker}"), "the stand-in's process to end")


def test_a_window_is_found_while_others_close(lab):
    """A window that closes while xdotool walks the windows ends its search with an X error, which is not "none"."""
    quiet = {"stderr": subprocess.DEVNULL}
    steady = subprocess.Popen(["xmessage", "-title", "Steady window", "steady"], **quiet)
    churn = "while :; do xmessage -title passing passing & sleep 0.02; kill $!; done"
    passing = subprocess.Popen(["sh", "-c", churn], start_new_session=True, **quiet)
    try:
        wait_until(lambda: lab.screen.window("^Steady window$"), "the steady window")
        assert all(lab.screen.window("^Steady window$") for _ in range(100))
    finally:
        os.killpg(passing.pid, 9)
        steady.kill()
