"""A log file that another process writes, read as it grows: what it holds
so far, and a wait for a wanted line after those handed out before."""

from support import waiting


class LogReader:
    """The lines of the log at `path`, as `parse(text)` makes them of its
    whole text, with a cursor: what wait_for_match returns begins after the lines
    it handed out before. Each wait gives up after `timeout` seconds."""

    def __init__(self, path, parse, timeout):
        self.path = path
        self.parse = parse
        self.timeout = timeout
        self.seen = 0  # lines already handed out

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return self.parse(f.read())
        except OSError:
            return []

    def skip(self):
        """Hands out everything written so far; returns it."""
        new = self.lines()[self.seen:]
        self.seen += len(new)
        return new

    def wait_for_match(self, matches, failure):
        """Waits until a new line `matches`; returns the new lines up to and
        including the last that does. Raises AssertionError with
        `failure(new lines)` when none comes in time."""
        def found(lines):
            return any(matches(line) for line in lines)

        lines = waiting.poll(lambda: self.lines()[self.seen:], found, timeout=self.timeout,
                             interval=0.1)
        if not found(lines):
            raise AssertionError(failure(lines))
        last = max(i for i, line in enumerate(lines) if matches(line))
        self.seen += last + 1
        return lines[:last + 1]
