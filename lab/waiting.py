"""Waiting for a condition, in place of sleeping and hoping."""

import time

PATIENCE = 30.0  # Seconds. Generous, because it is only ever spent by a test that fails.


def wait_until(condition, what="the condition", timeout=PATIENCE):
    """Polls `condition` and returns its first true result."""
    deadline = time.monotonic() + timeout
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout:g} s for {what}")
        time.sleep(0.03)
    return result
