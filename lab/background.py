"""The event loop on which the lab's servers run, beside the thread of the test or command."""

import asyncio
import threading


class Background:
    def __init__(self):
        self._loop = asyncio.new_event_loop()
        threading.Thread(target=self._loop.run_forever, name="lab", daemon=True).start()

    def run(self, coroutine):
        """Runs a coroutine on the loop and waits for its result."""
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop).result()
