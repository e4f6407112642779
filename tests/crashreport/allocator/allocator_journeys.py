#!/usr/bin/env python3
"""The crash reporter in front of another allocator. Runs allocator_probe, a program with the reporter put in, that
makes some 400,000 allocation calls of every kind (malloc, calloc, realloc, posix_memalign, aligned_alloc, memalign,
valloc, pvalloc and the C++ operators new and delete in their plain, array, nothrow, sized and aligned forms) and
then crashes while a second thread allocates without a pause:

- linked: the probe built with jemalloc linked; preloaded: the plain probe with LD_PRELOAD putting jemalloc first.
  jemalloc's own counters of the probe's thread (bytes allocated and freed) must have grown by at least the bytes of
  each kind's calls, and the C library's heap must have stayed idle: every call reached jemalloc, none the C library.
  The report lists libjemalloc among the modules. jemalloc runs with one arena, which the busy thread and a report
  that allocated from jemalloc would share.
- glibc: the plain probe, no jemalloc in the process: the C library's heap in use grew by the bytes of each kind.

In each the crash (a write to address 0 in the main thread) must still be reported on standard output, with the
crashing line first in the main thread's calls, and the process must end with SIGSEGV's exit code (139): the
report's thread allocates from the report heap whatever allocator stands behind the program."""

import argparse
import os
import re
import signal
import subprocess
import sys

ERROR_TEXT = "An error occurred in the application. Please mail the bug report."
TRACE_LINE = re.compile(r"^([0-9a-f]+) (\S+)\s+(\S+)\s+(\d+) (.*)$")
# kind: calls the probe makes
KINDS = {"malloc": 200000, "calloc": 50000, "realloc": 50000, "posix_memalign": 20000, "aligned_alloc": 20000,
         "memalign": 5000, "valloc": 2000, "pvalloc": 2000, "new": 20000, "new[]": 20000, "new-nothrow": 5000,
         "new-aligned": 5000}


def fail(message, output=""):
    sys.stderr.write("FAILED: " + message + "\n")
    if output:
        sys.stderr.write("--- output ---\n" + output + "\n")
    sys.exit(1)


def marker(source, name):
    with open(source, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            if "crash-mark: " + name in line:
                return number
    fail("no crash-mark %s in %s" % (name, source))
    return 0


def check_counts(journey, output):
    """Every kind's calls reached the allocator the journey puts behind the program."""
    jemalloc = journey != "glibc"
    if ("jemalloc present\n" in output) != jemalloc:
        fail("jemalloc is %s the process" % ("not in" if jemalloc else "in"), output)
    seen = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 6 and fields[0] in KINDS:
            seen[fields[0]] = [int(field) for field in fields[1:]]
    total = 0
    for kind, calls in KINDS.items():
        if kind not in seen:
            fail("the probe did not measure %s" % kind, output)
        made, requested, allocated, deallocated, heap = seen[kind]
        if made != calls:
            fail("%s: %d calls, expected %d" % (kind, made, calls), output)
        total += made
        if jemalloc:
            if allocated < requested or deallocated < requested:
                fail("%s: jemalloc counted %d bytes allocated and %d freed of the %d asked for: the calls went "
                     "elsewhere" % (kind, allocated, deallocated, requested), output)
            if heap > requested // 10:
                fail("%s: the C library's heap grew by %d bytes while jemalloc served %d" % (kind, heap, requested),
                     output)
        elif heap < requested // 2:
            # The reporter's own threads may free some of their start-up memory meanwhile: half is proof enough.
            fail("%s: the C library's heap grew by %d bytes for the %d asked for" % (kind, heap, requested), output)
    print("%d calls of %d kinds reached %s" % (total, len(KINDS), "jemalloc" if jemalloc else "the C library"))


def check_report(journey, probe, output, crash_line):
    """The crash's report came whole on standard output."""
    if "\n" + ERROR_TEXT + "\n\n" not in output:
        fail("the box's text is missing: no report", output)
    report = output.split(ERROR_TEXT + "\n\n", 1)[1]
    name = os.path.basename(probe)
    message = re.search(r"exception message : (.*)\r\n", report)
    pattern = r"Access violation at address \$[0-9A-F]+ in module '%s'\. Write of address \$0\." % re.escape(name)
    if not message or not re.fullmatch(pattern, message.group(1)):
        fail("the exception message is not the null write's", report)
    main = re.search(r"\r\nmain thread \(\$[0-9A-Fa-f]+\):\r\n(.*?)\r\n\r\n", report, re.S)
    if not main:
        fail("the main thread's calls are missing", report)
    first = TRACE_LINE.match(main.group(1).split("\r\n")[0])
    if not first or first.group(2) != name or int(first.group(4)) != crash_line:
        fail("the main thread's first call is not the crashing line %d" % crash_line, report)
    sections = re.findall(r"\r\n\r\n([^\r\n]*):\r\n", report.split("\r\n\r\nmodules:")[0])
    if len(sections) < 2:
        fail("the busy thread is not in the report", report)
    modules = report.split("\r\nmodules:\r\n", 1)[1].split("\r\n\r\n")[0] if "\r\nmodules:\r\n" in report else ""
    if ("libjemalloc.so" in modules) != (journey != "glibc"):
        fail("libjemalloc is %s the modules" % ("not among" if journey != "glibc" else "among"), report)
    if "continued" in output:
        fail("the program went on after the report", output)
    print("the crash was reported, with %d threads" % len(sections))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("journey", choices=["linked", "preloaded", "glibc"])
    parser.add_argument("--probe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--jemalloc", required=True, help="jemalloc's shared object, for LD_PRELOAD")
    arguments = parser.parse_args()

    environment = dict(os.environ, LC_ALL="C")
    for name in ("DISPLAY", "LD_PRELOAD", "MALLOC_CONF"):
        environment.pop(name, None)
    if arguments.journey != "glibc":
        environment["MALLOC_CONF"] = "narenas:1"
    if arguments.journey == "preloaded":
        environment["LD_PRELOAD"] = arguments.jemalloc
    try:
        run = subprocess.run([arguments.probe, "--busy"], capture_output=True, timeout=120, env=environment)
    except subprocess.TimeoutExpired as timeout:
        fail("the probe did not finish within 120 s (the report hung)",
             (timeout.stdout or b"").decode("utf-8", "replace"))
    output = run.stdout.decode("utf-8", "replace")
    everything = output + run.stderr.decode("utf-8", "replace")
    check_counts(arguments.journey, everything)
    if run.returncode != 128 + signal.SIGSEGV:
        fail("exit code %d, expected %d" % (run.returncode, 128 + signal.SIGSEGV), everything)
    check_report(arguments.journey, arguments.probe, output, marker(arguments.source, "ProbeCrash"))
    print("PASSED: %s" % arguments.journey)


if __name__ == "__main__":
    main()
