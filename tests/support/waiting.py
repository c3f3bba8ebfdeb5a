"""The one way the tests wait for something: ask again until it holds."""

import os
import time

# How long to wait for something that should happen at once. Generous: the
# programs may be built with sanitizers and share the machine with other tests.
WAIT = float(os.environ.get("X11_TEST_WAIT", "15"))


def poll(fetch, accept, timeout=WAIT, interval=0.02):
    """Calls fetch() until accept(value) holds or `timeout` passes; returns the
    last value either way, for the caller to assert on with a useful message."""
    deadline = time.monotonic() + timeout
    while True:
        value = fetch()
        if accept(value) or time.monotonic() > deadline:
            return value
        time.sleep(interval)
