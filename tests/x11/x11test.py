"""The former home of what the tests of real programs share, now in
support/; kept for the tests not yet moved there."""

from support.programs import *  # noqa: F401,F403
from support.waiting import *  # noqa: F401,F403
from support.windows import *  # noqa: F401,F403
