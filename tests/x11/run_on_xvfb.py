#!/usr/bin/python3
"""Runs one command against a private X server; see support/servers.py.

Debian's /usr/bin/python3 on purpose: the tests it runs need its packages.
"""

import sys

from support import servers

if __name__ == "__main__":
    sys.exit(servers.main())
