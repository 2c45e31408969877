"""The shipped service, run by the service manager and driven by a standard user over the real pipe."""

import asyncio
import re
import stat
import subprocess
import time

import pytest

from lab.service import CLOSED
from lab.waiting import wait_until

GREETING = "OK kivovpn-service 3"
FOLDER = r"C:\Program Files\KivoVPN"
TERMINATED = "service: could not ask Xray to close, terminated"  # Wine delivers no break through an attached console.
KEPT = "service: the app left with the kill switch on; the tunnel and the block stay until it releases them"


@pytest.fixture
def service(lab):
    script_core(lab, ["Xray started"])
    return lab.service


@pytest.fixture
def config_file(lab):
    return lab.app.program_dir / "service-data/xray-config.json"


def script_core(lab, lines, exit_code=None):
    """The core prints the lines, then exits with the code or else runs until it is killed."""

    async def core(call):
        await call.write_lines(lines)
        if exit_code is None:
            await asyncio.Event().wait()
        return exit_code

    lab.relay.programs["xray"] = core


def running_cores(lab):
    return [call for call in lab.relay.calls_of("xray") if call.running]


def test_it_imports_nothing_that_windows_does_not_supply(lab):
    headers = subprocess.check_output(["x86_64-w64-mingw32-objdump", "-p", lab.service.program], text=True)
    imports = re.findall(r"DLL Name: (\S+)", headers)
    assert imports and [name for name in imports if not (lab.wine.system_dir / name.lower()).exists()] == []


def test_started_by_hand_it_exits_with_code_1(lab):
    assert lab.wine.run(lab.service.program, check=False).returncode == 1


def test_commands_are_framed_by_lines_and_answered_in_order(service):
    with service.connect() as client:
        client.write(b"PING\r\nping\nSTART 2\n[]STA")
        client.write(b"TUS\nLOG\nSTOP\n")
        replies = [client.read() for _ in range(6)]
        assert replies == [GREETING, "ERR unknown command", "ERR config is not valid JSON", "OK stopped", "OK ", "OK"]

        client.write(b"x" * 5000)
        assert client.read() == CLOSED


@pytest.mark.parametrize("line, error", [
    ("START 0", "bad config size"),
    ("UPDATE 524289", "bad manifest size"),
    ("FILE 0", "bad file size"),
    ("FILE 0 10", "no update started"),
])
def test_refused_payload_ends_the_connection_but_a_slow_client_still_gets_the_reason(service, line, error):
    with service.connect() as client:
        client.write(f"{line}\nPING\n".encode())
        time.sleep(0.2)
        assert [client.read(), client.read()] == [f"ERR {error}", CLOSED]


def test_client_that_never_reads_its_refusal_or_leaves_mid_payload_does_not_hold_the_pipe(lab, service):
    with service.connect() as deaf:
        deaf.write(b"START 0\n")
        with service.connect() as hasty:
            hasty.write(b"START 100\n{}")
        with service.connect() as client:
            assert client.ask("PING") == GREETING
    assert not lab.relay.calls_of("xray")


def test_core_runs_on_the_document_until_it_is_stopped(lab, service, config_file):
    document = b'{"padding":"%s"}' % (b"x" * 524274)
    with service.connect() as client:
        assert client.start_core(document) == "OK"
        [core] = running_cores(lab)
        assert core.arguments == ["run", "-c", rf"{FOLDER}\service-data\xray-config.json"]
        assert core.environment["XRAY_LOCATION_ASSET"] == rf"{FOLDER}\core"
        assert config_file.read_bytes() == document
        assert client.ask("STATUS") == "OK running"

        assert client.ask("STOP") == "OK"
        assert client.ask("STATUS") == "OK stopped"
        assert client.ask("LOG") == f"OK Xray started\x1f{TERMINATED}"
        assert not config_file.exists()


def test_refused_document_still_stops_the_old_core_and_never_reaches_a_new_one(lab, service, config_file):
    with service.connect() as client:
        assert client.start_core() == "OK"
        assert client.start_core(b'{"API":{}}') == "ERR config contains a forbidden setting: api"
        assert client.ask("STATUS") == "OK stopped"
    assert len(lab.relay.calls_of("xray")) == 1
    assert not config_file.exists()


def test_core_that_exits_early_is_quoted(lab, service, config_file):
    script_core(lab, range(10), exit_code=0xC0000005)
    with service.connect() as client:
        assert client.start_core() == "ERR xray exited with code 3221225477: 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9"
        assert not config_file.exists()


def test_core_that_hangs_is_terminated(lab, service):
    script_core(lab, ["loading"])
    with service.connect() as client:
        assert client.start_core() == "ERR xray did not start in 20 seconds: loading"
        wait_until(lambda: not running_cores(lab), "the core to end")


def test_flood_of_output_leaves_the_last_400_lines(lab, service):
    script_core(lab, [*range(50_000), "re\rstarted"])
    with service.connect() as client:
        assert client.start_core() == "OK"
        assert client.ask("LOG")[3:].split("\x1f") == [*map(str, range(49_601, 50_000)), "re started"]
        assert client.ask("LOG") == "OK "


def test_missing_or_broken_core_program_is_reported(lab, service, config_file):
    program = lab.app.program_dir / "core/xray.exe"
    aside = program.rename(program.with_name("aside"))
    try:
        with service.connect() as client:
            assert client.start_core() == "ERR xray.exe not found next to the service"
            assert client.ask("KILLSWITCH ON") == "ERR cannot add filters, error 2"
            program.mkdir()
            assert client.start_core().startswith("ERR cannot start xray, error ")
            program.rmdir()
            assert not config_file.exists()
    finally:
        aside.rename(program)


def test_existing_data_folder_is_closed_to_other_users_or_not_used(service, config_file):
    folder = config_file.parent
    with service.connect() as client:
        folder.rmdir()
        folder.write_text("not a folder")
        assert client.start_core() == "ERR cannot prepare the data folder"

        folder.unlink()
        folder.mkdir()
        folder.chmod(0o777)
        assert client.start_core() == "OK"
        assert not folder.stat().st_mode & stat.S_IRWXO  # Wine's form of the rights of everyone.


def test_tunnel_ends_with_its_client_unless_the_kill_switch_is_on(lab, service):
    with service.connect() as client:
        assert [client.ask("KILLSWITCH ON"), client.start_core()] == ["OK", "OK"]
    with service.connect() as client:
        assert [client.ask("STATUS"), client.ask("LOG")] == ["OK running", f"OK {KEPT}"]
        assert lab.filters.installed
        assert [client.ask("KILLSWITCH OFF"), client.ask("STATUS")] == ["OK", "OK running"]
    with service.connect() as client:
        assert [client.ask("STATUS"), client.ask("LOG")] == ["OK stopped", "OK "]


def test_stopping_the_service_drops_a_connected_client_the_core_and_the_block(lab, service):
    with service.connect() as client:
        assert [client.ask("KILLSWITCH ON"), client.start_core()] == ["OK", "OK"]
        service.stop()
        assert client.read() == CLOSED
    wait_until(lambda: not running_cores(lab) and not lab.filters.installed, "the core and the block to go")
    service.start()


def test_crash_takes_the_core_along_and_the_next_start_deletes_its_configuration(lab, service, config_file):
    with service.connect() as client:
        assert client.start_core() == "OK"
        [pid] = [process.pid for process in running_cores(lab)[0].processes if process.name == service.program.name]
        lab.wine.run("taskkill", "/F", "/PID", pid)
    wait_until(lambda: not running_cores(lab), "the core to end")
    assert config_file.exists()

    service.start()
    wait_until(lambda: not config_file.exists(), "the configuration to be deleted")
