#!/usr/bin/env python3
"""Runs scripts/check-layers on small made-up trees."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers")

# Files every tree has: one header per folder that the cases use.
BASE_FILES = {
    "core/include/base/KxLog.h": "",
    "core/include/platform/KxPlatformThread.h": "",
    "core/include/devices/KxDeviceConnection.h": "",
    "KxQ/include/KxQCore/KxQEnv.h": "",
    "KxQ/include/KxQRobot/KxQRobotToolkit.h": "",
    "KxQ/include/KxQClient/KxQDataProducer.h": "",
    "scanengine/include/scanengine/Scan.h": "",
    "KxVideoEx/include/KxVideoEx/KxCameraPosition.h": "",
    "testing/include/fwtesting/RobotServer.h": "",
    "testing/qt/include/fwtesting/qt/KxQTestUtil.h": "",
    "Clients/Editor/include/FWECore/FWEFileFormats.h": "",
    "Clients/Editor/include/FWEGui/FWEMainWindow.h": "",
}


def run(files, exceptions=""):
    with tempfile.TemporaryDirectory() as root:
        for path, text in dict(BASE_FILES, **files).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as stream:
                stream.write(text)
        os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
        with open(os.path.join(root, "scripts", "layer-exceptions.txt"), "w") as stream:
            stream.write(exceptions)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


class CheckLayersTest(unittest.TestCase):
    def test_uses_in_each_direction(self):
        cases = [
            # (file, text, fails)
            ("core/src/devices/A.cpp", '#include "base/KxLog.h"\n', False),
            ("core/src/devices/A.cpp", '#include "devices/KxDeviceConnection.h"\n', False),
            ("core/include/base/A.h", '#include "devices/KxDeviceConnection.h"\n', True),
            ("core/include/base/A.h", "#include <devices/KxDeviceConnection.h>\n", True),
            ("core/include/base/A.h", '#include "platform/KxPlatformThread.h"\n', False),
            ("core/include/base/A.h", "class KxDeviceConnection;\n", True),
            ("core/include/base/A.h", "class QWidget;\n", False),
            ("core/src/net/A.cpp", '#include "KxQCore/KxQEnv.h"\n', True),
            ("KxQ/src/KxQRobot/A.cpp", '#include "KxQCore/KxQEnv.h"\n#include "base/KxLog.h"\n',
             False),
            ("KxQ/src/KxQRobot/A.cpp", '#include "KxQClient/KxQDataProducer.h"\n', True),
            # KxQ headers may name classes of folders above them.
            ("KxQ/include/KxQCore/A.h", "class KxQRobotToolkit;\n", False),
            ("KxQ/src/KxQNew/A.cpp", "", True),
            # Libraries without folders: their src/ sits in the one folder.
            ("scanengine/src/A.cpp", '#include "base/KxLog.h"\n', False),
            ("scanengine/src/A.cpp", '#include "KxQCore/KxQEnv.h"\n', True),
            # The fixture stands on core alone; its Qt part on KxQ.
            ("testing/src/A.cpp", '#include "KxQCore/KxQEnv.h"\n', True),
            ("testing/qt/src/A.cpp", '#include "KxQCore/KxQEnv.h"\n', False),
            ("testing/qt/src/A.cpp", '#include "fwtesting/RobotServer.h"\n', False),
            ("testing/src/A.cpp", '#include "fwtesting/qt/KxQTestUtil.h"\n', True),
            ("testing/scan/include/fwtesting/scan/A.h", '#include "scanengine/Scan.h"\n', False),
            ("testing/scan/include/fwtesting/scan/A.h", '#include "KxQCore/KxQEnv.h"\n', True),
            ("testing/tools/a.cpp", '#include "scanengine/Scan.h"\n', False),
            # The application: base folders under the main window.
            ("Clients/Editor/src/FWEGui/A.cpp", '#include "FWECore/FWEFileFormats.h"\n', False),
            ("Clients/Editor/src/FWECore/A.cpp", '#include "FWEGui/FWEMainWindow.h"\n', True),
            ("Clients/Editor/app/main.cpp", '#include "FWEGui/FWEMainWindow.h"\n', False),
            ("Clients/Editor/src/FWENew/A.cpp", "", True),
        ]
        for path, text, fails in cases:
            with self.subTest(path=path, text=text):
                code, out = run({path: text})
                self.assertEqual(code != 0, fails, out)
                if fails:
                    self.assertIn(path, out)

    def test_uses_across_libraries_follow_each_row(self):
        cases = [
            # (file, text, library the include belongs to when it fails)
            ("KxQ/tests/test_a.cpp", '#include "../src/KxQCore/KxQEnvPrivate.h"\n', None),
            ("Clients/Editor/src/FWEMap/A.cpp",
             '#include "FWECore/../../src/FWEGui/X.h"\n', None),
            ("KxVideoEx/src/A.cpp", '#include "scanengine/Scan.h"\n', "scanengine"),
            ("KxQ/src/KxQMap/A.cpp", '#include "KxVideoEx/KxCameraPosition.h"\n', "KxVideoEx"),
            ("KxQ/include/KxQGui/A.h", '#include "fwtesting/RobotServer.h"\n', "testing"),
            ("Clients/Editor/src/FWEGui/A.cpp", '#include "fwtesting/qt/KxQTestUtil.h"\n',
             "testing/qt"),
            ("core/tests/test_a.cpp", '#include "fwtesting/qt/KxQTestUtil.h"\n', "testing/qt"),
            ("KxVideoEx/tests/test_a.cpp", '#include "KxQCore/KxQEnv.h"\n', "KxQ"),
            # Allowed: what each row names, and a test's own helpers.
            ("KxVideoEx/src/A.cpp", '#include "base/KxLog.h"\n', False),
            ("Clients/Editor/src/FWEScan/A.cpp",
             '#include "scanengine/Scan.h"\n#include "KxVideoEx/KxCameraPosition.h"\n'
             '#include "KxQCore/KxQEnv.h"\n#include "base/KxLog.h"\n', False),
            ("KxQ/tests/test_a.cpp",
             '#include "fwtesting/qt/KxQTestUtil.h"\n#include "KxQClient/KxQDataProducer.h"\n'
             '#include "Support.h"\n', False),
            ("Clients/Editor/tests/test_a.cpp", '#include "FWEGui/FWEMainWindow.h"\n'
             '#include "fwtesting/qt/KxQTestUtil.h"\n', False),
            ("bench/bench_a.cpp", '#include "FWEGui/FWEMainWindow.h"\n', False),
        ]
        for path, text, owner in cases:
            with self.subTest(path=path, text=text):
                code, out = run({path: text})
                if owner is False:
                    self.assertEqual(code, 0, out)
                    continue
                self.assertNotEqual(code, 0, out)
                self.assertIn(path + ":", out)
                if owner is None:
                    self.assertIn("names no library", out)
                else:
                    self.assertIn("belongs to %s;" % owner, out)
                    self.assertIn("may use only", out)

    def test_exceptions_pass_and_stale_ones_fail(self):
        upward = {"KxQ/src/KxQRobot/A.cpp": '#include "KxQClient/KxQDataProducer.h"\n'}
        entry = "KxQ/src/KxQRobot/A.cpp KxQClient/KxQDataProducer.h  # until it moves\n"
        self.assertEqual(run(upward, "# known\n" + entry)[0], 0)
        code, out = run({}, entry)
        self.assertNotEqual(code, 0)
        self.assertIn("no longer occurs", out)
        # Only upward uses inside a library have exceptions.
        across = {"KxVideoEx/src/A.cpp": '#include "scanengine/Scan.h"\n'}
        code, out = run(across, "KxVideoEx/src/A.cpp scanengine/Scan.h\n")
        self.assertNotEqual(code, 0)
        self.assertIn("belongs to scanengine", out)


if __name__ == "__main__":
    unittest.main()
