#!/usr/bin/python3
"""Runs one test's command with the sanitizers' reports in files of their
own, then shows them and holds the leak suppressions the run used to what
they matched when they were written. The sanitizer build runs every test
so (tetrad_add_test.cmake) but the fuzzer, which reads the reports itself.

    sanitizer_log.py RECORD TEST -- COMMAND [ARG...]

Every sanitized process below COMMAND writes its reports (AddressSanitizer,
LeakSanitizer, UndefinedBehaviorSanitizer) to a file in a private folder
instead of to its standard error, so that a test that asserts what a program
prints sees the program's own output alone; LeakSanitizer lists there the
suppressions it used (print_suppressions). When COMMAND has ended, each
report is printed here, after the test's own output, with a line for each
suppression used, and the run fails where:

  - a report holds an error (a leak not suppressed, a bad access, undefined
    behaviour), whatever COMMAND made of the process's exit code;
  - a suppression matched leaks in one process that RECORD does not give it
    for TEST, or more than the number it gives.

RECORD (tests/lsan-matches) has one line for each test and suppression:
TEST, the most leaks it matched in one process of that test when it was
written, and the suppression as tests/lsan.supp writes it after "leak:".
Otherwise exits with COMMAND's code.
"""

import collections
import os
import re
import signal
import subprocess
import sys
import tempfile

# LeakSanitizer's table of the suppressions a process used, after the line
# "Suppressions used:" and its header: count, bytes, the suppression.
ROW = re.compile(r"^\s*(\d+)\s+(\d+)\s+(\S.*?)\s*$")
ERROR = re.compile(r"ERROR: \w+Sanitizer|runtime error: ")


def log(message):
    print(f"sanitizer_log: {message}", file=sys.stderr, flush=True)


def read_record(path, test):
    """The most leaks each suppression may match in one process of `test`."""
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) != 3 or not fields[1].isdigit():
                sys.exit(f"{path}:{number}: not TEST COUNT SUPPRESSION: {line}")
            if fields[0] == test:
                allowed[fields[2]] = int(fields[1])
    return allowed


def suppressions_used(report):
    """{suppression: (leaks, bytes)} from one process's report."""
    used = {}
    lines = iter(report.splitlines())
    for line in lines:
        if line.strip() != "Suppressions used:":
            continue
        next(lines, None)  # the header
        for row in lines:
            found = ROW.match(row)
            if not found:
                break
            used[found.group(3)] = (int(found.group(1)), int(found.group(2)))
    return used


def with_option(environment, name, option):
    value = environment.get(name)
    environment[name] = f"{value}:{option}" if value else option


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != "--":
        sys.exit(__doc__.split("\n\n")[1])
    record, test, command = args[0], args[1], args[3:]
    allowed = read_record(record, test)

    with tempfile.TemporaryDirectory(prefix="tetrad-sanitizer-") as folder:
        environment = dict(os.environ)
        # report.<program>.<pid>, one for each sanitized process.
        with_option(environment, "ASAN_OPTIONS",
                    f"log_path={folder}/report:log_exe_name=1")
        with_option(environment, "LSAN_OPTIONS", "print_suppressions=1")
        proc = subprocess.Popen(command, env=environment)
        try:
            code = proc.wait()
        except KeyboardInterrupt:
            proc.send_signal(signal.SIGINT)
            code = proc.wait()

        failed = False
        most = collections.defaultdict(int)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                report = f.read()
            process = name.removeprefix("report.")
            used = suppressions_used(report)
            if ERROR.search(report):
                log(f"--- the report of {process}:\n{report.rstrip()}\n---")
                failed = True
            for suppression, (leaks, size) in sorted(used.items()):
                log(f"{process}: {leaks} leaks ({size} bytes) matched {suppression}")
                most[suppression] = max(most[suppression], leaks)
        for suppression, leaks in sorted(most.items()):
            if suppression not in allowed:
                log(f"FAIL: {suppression} matched {leaks} leaks in one process, where "
                    f"{os.path.basename(record)} gives it none for {test}")
                failed = True
            elif leaks > allowed[suppression]:
                log(f"FAIL: {suppression} matched {leaks} leaks in one process, more than the "
                    f"{allowed[suppression]} {os.path.basename(record)} gives it for {test}")
                failed = True
    if failed:
        return code or 1
    return code


if __name__ == "__main__":
    sys.exit(main())
