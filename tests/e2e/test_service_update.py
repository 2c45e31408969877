"""Signed file updates through the shipped service."""

import pytest
from cryptography.hazmat.primitives.asymmetric import ec

from lab.releases import file_list, sign
from lab.service import CLOSED
from lab.waiting import wait_until

FILES = {"first.txt": b"new first", "added/deep/second.bin": bytes(range(256)) * 12_000, "third.txt": b"new third"}


@pytest.fixture
def folder(lab):
    folder = lab.app.program_dir
    (folder / "version.txt").write_bytes(b"0.4.67\r\n")
    (folder / "first.txt").write_bytes(b"old first")
    (folder / "third.txt").write_bytes(b"old third")
    (folder / "added/deep/second.bin").unlink(missing_ok=True)
    return folder


@pytest.fixture
def client(lab, folder):
    with lab.service.connect() as client:
        yield client


def offer(client, listing, signature=None):
    return client.ask(f"UPDATE {len(listing)} {sign(listing) if signature is None else signature}", listing)


def stage(client, files, leave_out=None):
    assert offer(client, file_list("0.5", files)) == "OK"
    for index, (name, data) in enumerate(files.items()):
        if name != leave_out:
            assert client.ask(f"FILE {index} {len(data)}", data) == "OK"


def contents(folder):
    return {name: (folder / name).read_bytes() for name in FILES if (folder / name).exists()}


def backups(folder):
    return list(folder.rglob("*.kivoold*"))


def test_update_needs_every_file_either_sent_or_already_in_place(client, folder):
    before = contents(folder)
    stage(client, FILES, leave_out="third.txt")
    assert client.ask("FILE 2 9", b"bad third") == "ERR update file is damaged"
    assert client.ask("APPLY") == "ERR a file is missing from the update"
    assert contents(folder) == before

    (folder / "third.txt").write_bytes(FILES["third.txt"])
    assert client.ask("APPLY") == "OK"
    assert contents(folder) == FILES
    assert not backups(folder) and not (folder / "update-stage").exists()
    assert client.ask("APPLY") == "ERR no update started"


def test_failed_replacement_puts_everything_back(client, folder):
    before = contents(folder)
    stage(client, FILES)
    (folder / "update-stage/2").unlink()
    assert client.ask("APPLY") == "ERR cannot replace files, error 2"
    assert contents(folder) == before
    assert not backups(folder)


def test_only_the_operators_signature_over_this_very_list_starts_an_update(client):
    listing = file_list("0.5", FILES)
    stranger = ec.generate_private_key(ec.SECP256R1())
    for signature in ("", "0" * 128, sign(listing).upper(), sign(listing + b"\n"), sign(listing, stranger)):
        assert offer(client, listing) == "OK"
        assert offer(client, listing, signature) == "ERR bad update signature"
        assert client.ask("APPLY") == "ERR no update started"
    for files in ({"../outside": b"x"}, {"first.txt": b"x", "third.txt": b"y", "First.txt": b"z"}):
        assert offer(client, file_list("0.5", files)) == "ERR bad update manifest"


def test_update_never_goes_back(client, folder):
    for installed, offered, reply in [
        (b"0.4.67\r\n", "0.4.067.0", "ERR version 0.4.067.0 is not newer than 0.4.67"),
        (b"", "9", "ERR cannot read the installed version"),
        (None, "0.4", "ERR version 0.4 is older than this service installs"),
        (None, "0.4.1", "OK"),
    ]:
        (folder / "version.txt").unlink(missing_ok=True)
        if installed is not None:
            (folder / "version.txt").write_bytes(installed)
        assert offer(client, file_list(offered, FILES)) == reply


@pytest.mark.parametrize("line, error", [
    ("FILE 3 9", "no such file in the update"),
    ("FILE 0 10", "update file is damaged"),
])
def test_file_that_the_list_does_not_name_ends_the_connection_and_the_update(lab, client, line, error):
    stage(client, FILES)
    assert [client.ask(line), client.read()] == [f"ERR {error}", CLOSED]
    with lab.service.connect() as next_client:
        assert next_client.ask("APPLY") == "ERR no update started"


def test_service_replaces_itself_and_restarts_once_the_client_has_left(lab, folder):
    old = lab.service.program.read_bytes()
    with lab.service.connect() as client:
        assert client.ask("KILLSWITCH ON") == "OK"
        stage(client, {lab.service.program.name: old.replace(b"OK kivovpn-", b"OK updated-")})
        assert [client.ask("APPLY"), client.ask("PING")] == ["OK", "OK kivovpn-service 3"]

    wait_until(lambda: lab.service.greeting() == "OK updated-service 3", "the new service")
    assert not backups(folder) and not lab.filters.installed
