"""Runs the C++ tests of tests/win32/, which need Windows and the lab's hosts."""

from lab.paths import TOOLS
from lab.profile import OPERATOR


def test_win32_code(lab):
    lab.network.point("impostor.test", OPERATOR["traceAddresses"][0])  # Its certificate is for another name.
    lab.network.point("stranger.test", OPERATOR["traceAddresses"][0])
    lab.web.present_stranger("stranger.test")
    # Wine's TLS tells of a handle that it finds broken, as when two threads use it at once.
    environment = lab.wine.environment_with(lab.app.program_dir / "data") | {"WINEDEBUG": "-all,err+secur32"}
    result = lab.wine.run(TOOLS / "win32_tests.exe", env=environment, timeout=300)
    assert "[  PASSED  ]" in result.stdout
    assert "err:secur32:" not in result.stderr, result.stderr
