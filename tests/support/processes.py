"""The processes a test or a runner starts, as the kernel sees them: each
made to die with its parent, every one below this process, where a process
that hangs is waiting."""

import ctypes
import os
import shutil
import signal
import subprocess

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)


def become_subreaper():
    """Makes this process the one an orphan below it is handed to, so that
    descendants() still finds a grandchild whose parent died; False where the
    kernel refused."""
    return _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0


def die_with_parent():
    # Runs in each child before exec: should this script be killed outright
    # (SIGKILL leaves it no chance to clean up), the child goes with it.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def descendants():
    """Ids of every living process below this one."""
    parent_of = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces or ')'.
        fields = stat[stat.rindex(b")") + 2:].split()
        parent_of[int(entry)] = int(fields[1])
    below, frontier = set(), {os.getpid()}
    while frontier:
        frontier = {p for p, pp in parent_of.items() if pp in frontier and p not in below}
        below |= frontier
    return below


def where_it_waits(pid):
    """Each thread of the running process `pid` with its state and the kernel
    function it sleeps in, and the threads' stacks where gdb is there to read
    them: what a test prints of a program or server that hangs."""
    lines = [f"process {pid} is still running; its threads:"]
    try:
        tasks = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
    except OSError:
        tasks = []
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat", "rb") as f:
                stat = f.read().decode(errors="replace")
            with open(f"/proc/{pid}/task/{task}/wchan", "rb") as f:
                wchan = f.read().decode(errors="replace") or "-"
        except OSError:
            continue
        thread = stat[stat.index("(") + 1:stat.rindex(")")]
        state = stat[stat.rindex(")") + 2:].split()[0]
        lines.append(f"  {task} {thread}: {state}, in {wchan}")
    gdb = shutil.which("gdb")
    if gdb:
        try:
            stacks = subprocess.run(
                [gdb, "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
                timeout=30)
            lines += [ln for ln in stacks.stdout.splitlines()
                      if ln.startswith(("#", "Thread "))]
        except (subprocess.SubprocessError, OSError):
            pass
    return "\n".join(lines)
