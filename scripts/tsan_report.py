#!/usr/bin/env python3
"""Sums up a ThreadSanitizer run of ctest (run with --output-on-failure).

Reads the run's log and prints the suites that failed (for one without a
report, the failed expectations: where and what each says), then each
distinct report once: its kind, the suites and test cases it stopped, and
for each of its stacks the first frames in the project's own code.

Usage: tsan_report.py <ctest log> <project root> [frames per stack]
Exit status: 0 when no suite failed, 1 otherwise.
"""

import os
import re
import sys

STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(\*\*\*\S+|Passed|Not Run)")
START = re.compile(r"^\s*Start\s+\d+: ")
END = re.compile(r"^\d+% tests passed")
# The tool's reports, and the shim's own (a lock held across an event loop).
WARNING = re.compile(r"^WARNING: (?:ThreadSanitizer|fw_tsan_qt): (.*?)(?: \(pid=\d+\))?$")
SECTION = re.compile(r"^  (\S.*):$")
FRAME = re.compile(r"^\s+#\d+ (.*?) (/\S+?)(?::(\d+))?(?::\d+)? \(")
RUN = re.compile(r"^\[ RUN      \] (\S+)")
GTEST_FAILURE = re.compile(r"^(\S+):(\d+): Failure$")
# The lines of a failed expectation end at GoogleTest's next line of its own.
GTEST_OWN = re.compile(r"^\[ *[A-Z]+ *\]|^\S+:\d+: Failure$")
FAILURES_TOLD = 5
LINES_TOLD = 8
# A project frame in these files says nothing of the fault: the shim that
# shows Qt's hand-overs to the tool, and the test programs' main.
UNTOLD = ("testing/qt/src/fw_tsan_qt.cpp", "testing/qt/src/fw_qt_test_main.cpp")


def blocks(lines):
    """Yields (suite, status, output lines) for every test that did not pass."""
    current = None
    for line in lines:
        status = STATUS.match(line)
        if status or START.match(line) or END.match(line):
            if current is not None:
                yield current
                current = None
            if status and status.group(2) not in ("Passed", "Not Run"):
                current = (status.group(1), status.group(2).lstrip("*"), [])
            continue
        if current is not None:
            current[2].append(line.rstrip("\n"))
    if current is not None:
        yield current


def project_frame(match, root):
    path = os.path.normpath(match.group(2))
    if not path.startswith(root + os.sep):
        return None
    relative = os.path.relpath(path, root)
    if relative.startswith("build" + os.sep) or relative in UNTOLD:
        return None
    where = relative + (":" + match.group(3) if match.group(3) else "")
    return "%s  %s" % (match.group(1), where)


def with_cases(output):
    """Each line of one test's output with the case it belongs to."""
    case = None
    for line in output:
        run = RUN.match(line)
        if run:
            case = run.group(1)
        yield case, line


def reports(output, root, depth):
    """The reports in one test's output: (kind, case, [(section, frames)])."""
    found = []
    current = None
    section = None
    for case, line in with_cases(output):
        warning = WARNING.match(line)
        if warning:
            current = (warning.group(1), case, [])
            found.append(current)
            section = None
            continue
        if current is None:
            continue
        if line.startswith(("SUMMARY: ThreadSanitizer", "SUMMARY: fw_tsan_qt")):
            current = None
            continue
        head = SECTION.match(line)
        if head:
            section = (head.group(1), [])
            current[2].append(section)
            continue
        frame = FRAME.match(line)
        if frame and section is not None and len(section[1]) < depth:
            told = project_frame(frame, root)
            if told is not None:
                section[1].append(told)
    return found


def failures(output, root):
    """The failed expectations in one test's output: (case, where, lines)."""
    found = []
    current = None
    for case, line in with_cases(output):
        failure = GTEST_FAILURE.match(line)
        if failure:
            path = os.path.normpath(failure.group(1))
            if path.startswith(root + os.sep):
                path = os.path.relpath(path, root)
            current = (case, "%s:%s" % (path, failure.group(2)), [])
            found.append(current)
            continue
        if current is None:
            continue
        if GTEST_OWN.match(line) or not line.strip() or len(current[2]) >= LINES_TOLD:
            current = None
            continue
        current[2].append(line.rstrip())
    return found


def signature(kind, sections):
    """What makes two reports one: their kind and the first project frame
    of each access or lock (not of the threads, heap blocks or locks they
    name, which differ from test to test)."""
    told = []
    for heading, frames in sections:
        if heading.startswith(("Thread ", "Location ", "Mutex ")) and "acquired" not in heading:
            continue
        told.append(re.sub(r"\s+\S+$", "", frames[0]) if frames else "")
    return (kind, tuple(told))


def shorten(section):
    """A section's heading without addresses, thread ids and pids."""
    text = re.sub(r"0x[0-9a-f]+", "...", section)
    return re.sub(r"\(tid=\d+, ", "(", text)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    log, root = argv[1], os.path.realpath(argv[2])
    depth = int(argv[3]) if len(argv) > 3 else 3
    with open(log, errors="replace") as handle:
        failed = list(blocks(handle))
    if not failed:
        print("tsan: every suite passed")
        return 0

    print("tsan: %d suite(s) failed:" % len(failed))
    distinct = {}
    order = []
    for suite, status, output in failed:
        found = reports(output, root, depth)
        print("  %-40s %s, %d report(s)" % (suite, status, len(found)))
        for kind, case, sections in found:
            key = signature(kind, sections)
            if key not in distinct:
                distinct[key] = (kind, sections, [])
                order.append(key)
            distinct[key][2].append(case or suite)
        if not found:
            failed = failures(output, root)
            if not failed:
                print("      no report; see the log")
            for case, where, lines in failed[:FAILURES_TOLD]:
                print("      %s%s" % (case + "  " if case else "", where))
                for text in lines:
                    print("          " + text)
            if len(failed) > FAILURES_TOLD:
                print("      and %d more" % (len(failed) - FAILURES_TOLD))

    for number, key in enumerate(order, 1):
        kind, sections, cases = distinct[key]
        print()
        print("report %d: %s, in %d test(s): %s" % (number, kind, len(cases),
                                                    ", ".join(sorted(set(cases)))))
        for heading, frames in sections:
            print("  " + shorten(heading))
            for frame in frames or ["(no frame of the project's own code)"]:
                print("      " + frame)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
