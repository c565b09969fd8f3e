#!/usr/bin/env python3
"""Runs scripts/tsan_report.py on small made-up ctest logs."""
import os
import subprocess
import sys
import tempfile
import unittest

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tsan_report.py")
ROOT = "/src/project"


def race(pid, test_frame):
    """A data race between a worker and the main thread, as the tool prints it."""
    return f"""==================
WARNING: ThreadSanitizer: data race (pid={pid})
  Write of size 8 at 0x7b2000001718 by thread T3:
    #0 free <null> (kxq_tests+0x16e624) (BuildId: eb5f)
    #1 <null> <null> (libQt5Core.so.5+0x230177) (BuildId: c776)
    #2 Writer::run() {ROOT}/KxQ/src/KxQCore/Writer.cpp:198:7 (kxq_tests+0x114cd47) (BuildId: eb5f)
    #3 std::function<void ()>::operator()() const /usr/include/c++/12/bits/std_function.h:591:9 (kxq_tests+0x1)

  Previous read of size 8 at 0x7b2000001718 by main thread (mutexes: write M0):
    #0 memcpy <null> (kxq_tests+0x179a5e) (BuildId: eb5f)
    #1 Store::open() {ROOT}/build/tsan/../../KxQ/src/KxQCore/Store.cpp:67:14 (kxq_tests+0x118352c)
    #2 Prefs::read() {ROOT}/KxQ/src/KxQCore/Prefs.cpp:215:21 (kxq_tests+0x1147ebc)
    #3 {test_frame} {ROOT}/KxQ/tests/test_prefs.cpp:40:3 (kxq_tests+0x1)
    #4 main {ROOT}/build/tsan/../../testing/qt/src/fw_qt_test_main.cpp:34:14 (kxq_tests+0x13c1bd1)

  Thread T3 'Thread (pooled)' (tid=9874, running) created by main thread at:
    #0 pthread_create <null> (kxq_tests+0x16f7ed) (BuildId: eb5f)
    #1 pthread_create {ROOT}/build/tsan/../../testing/qt/src/fw_tsan_qt.cpp:588:10 (kxq_tests+0x1f)
    #2 Writer::start() {ROOT}/KxQ/src/KxQCore/Writer.cpp:120:5 (kxq_tests+0x11afaec)

SUMMARY: ThreadSanitizer: data race (kxq_tests+0x16e624) in __interceptor_free
==================
"""


def held_lock(pid):
    """The shim's report of a lock held across a nested event loop."""
    return f"""==================
WARNING: fw_tsan_qt: lock held across a nested event loop (pid={pid})
  QCoreApplication::processEvents entered by thread with 1 lock(s) held:
    #0 __sanitizer_print_stack_trace <null> (kxq_tests+0x1ea1fe) (BuildId: eb5f)
    #1 checkNoLockHeld(char const*) {ROOT}/build/tsan/../../testing/qt/src/fw_tsan_qt.cpp:408:3 (kxq_tests+0x1)
    #2 QCoreApplication::processEvents() {ROOT}/build/tsan/../../testing/qt/src/fw_tsan_qt.cpp:735:5 (kxq_tests+0x2)
    #3 Scene::build() {ROOT}/KxQ/src/KxQMap/Scene.cpp:2235:3 (kxq_tests+0x1063e63) (BuildId: eb5f)
    #4 Scene::setData() {ROOT}/KxQ/src/KxQMap/Scene.cpp:722:5 (kxq_tests+0x10553eb) (BuildId: eb5f)

  Mutex 0x7b2c00000320 taken at:
    #0 Data::lock() {ROOT}/KxQ/src/KxQMap/Data.cpp:19:11 (kxq_tests+0x118d73a) (BuildId: eb5f)

SUMMARY: fw_tsan_qt: lock held across a nested event loop in QCoreApplication::processEvents
==================
"""


def log(*blocks):
    lines = ["Test project /src/project/build/tsan"]
    for number, (suite, status, output) in enumerate(blocks, 1):
        lines.append(f"      Start {number}: {suite}")
        mark = "   Passed" if status == "Passed" else "***" + status
        lines.append(f"{number}/{len(blocks)} Test #{number}: {suite} ..........{mark}    0.51 sec")
        lines.extend(output.splitlines())
    lines.append("67% tests passed, 1 tests failed out of 3")
    return "\n".join(lines) + "\n"


def run(text):
    with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as stream:
        stream.write(text)
        path = stream.name
    try:
        done = subprocess.run([sys.executable, REPORT, path, ROOT, "2"], capture_output=True,
                              text=True)
    finally:
        os.unlink(path)
    return done.returncode, done.stdout


class TsanReportTest(unittest.TestCase):
    def test_a_run_without_failures_passes(self):
        code, out = run(log(("EnvTest", "Passed", "[ RUN      ] EnvTest.A\n")))
        self.assertEqual(0, code)
        self.assertIn("every suite passed", out)

    def test_one_report_of_two_suites_is_told_once_with_its_project_frames(self):
        code, out = run(log(
            ("PrefsTest", "Failed", "[ RUN      ] PrefsTest.Saves\n" + race(1, "PrefsTest_Saves")),
            ("EnvTest", "Passed", ""),
            ("RobotTest", "Failed", "[ RUN      ] RobotTest.Drops\n" + race(2, "RobotTest_Drops")),
        ))
        self.assertEqual(1, code)
        self.assertIn("2 suite(s) failed", out)
        self.assertNotIn("EnvTest", out)
        self.assertEqual(1, out.count("report 1:"), out)
        self.assertNotIn("report 2:", out)
        self.assertIn("in 2 test(s): PrefsTest.Saves, RobotTest.Drops", out)
        # Two frames a stack, the project's own, relative to the root; the
        # build folder's path is resolved and the shim and main are left out.
        self.assertIn("Writer::run()  KxQ/src/KxQCore/Writer.cpp:198", out)
        self.assertIn("Store::open()  KxQ/src/KxQCore/Store.cpp:67", out)
        self.assertIn("Prefs::read()  KxQ/src/KxQCore/Prefs.cpp:215", out)
        self.assertNotIn("test_prefs.cpp", out)
        self.assertNotIn("std_function", out)
        self.assertNotIn("fw_tsan_qt", out)
        self.assertIn("Writer::start()  KxQ/src/KxQCore/Writer.cpp:120", out)

    def test_the_shims_held_lock_report_is_told_as_a_report(self):
        code, out = run(log(("SceneTest", "Failed", "[ RUN      ] SceneTest.Builds\n" + held_lock(3))))
        self.assertEqual(1, code)
        self.assertIn("SceneTest                                Failed, 1 report(s)", out)
        self.assertIn("report 1: lock held across a nested event loop, in 1 test(s): "
                      "SceneTest.Builds", out)
        self.assertIn("Scene::build()  KxQ/src/KxQMap/Scene.cpp:2235", out)
        self.assertIn("Data::lock()  KxQ/src/KxQMap/Data.cpp:19", out)
        self.assertNotIn("fw_tsan_qt.cpp", out)

    def test_a_failure_without_a_report_names_its_failed_checks_and_what_they_say(self):
        output = ("[ RUN      ] RobotTest.Drops\n"
                  "/src/project/KxQ/tests/test_robot.cpp:410: Failure\n"
                  "Expected: (count) >= (1), actual: 0 vs 1\n"
                  "Google Test trace:\n"
                  "/src/project/KxQ/tests/test_robot.cpp:402: the second robot\n"
                  "/src/project/KxQ/tests/test_robot.cpp:415: Failure\n"
                  "Expected equality of these values:\n"
                  "  stops\n"
                  "    Which is: 2\n"
                  "  1\n"
                  "[  FAILED  ] RobotTest.Drops (12 ms)\n"
                  "the robot's own log line\n")
        code, out = run(log(("RobotTest", "Failed", output), ("Slow", "Timeout", "")))
        self.assertEqual(1, code)
        self.assertIn("RobotTest                                Failed, 0 report(s)", out)
        self.assertIn("RobotTest.Drops  KxQ/tests/test_robot.cpp:410\n"
                      "          Expected: (count) >= (1), actual: 0 vs 1\n"
                      "          Google Test trace:\n"
                      "          /src/project/KxQ/tests/test_robot.cpp:402: the second robot\n"
                      "      RobotTest.Drops  KxQ/tests/test_robot.cpp:415\n"
                      "          Expected equality of these values:\n"
                      "            stops\n"
                      "              Which is: 2\n"
                      "            1\n", out)
        self.assertNotIn("the robot's own log line", out)
        self.assertIn("Slow                                     Timeout, 0 report(s)", out)
        self.assertIn("no report; see the log", out)


if __name__ == "__main__":
    unittest.main()
