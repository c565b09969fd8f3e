#!/usr/bin/env python3
"""Runs scripts/check-icons on a small made-up tree: each way a source names
an icon's folder finds the file, and reports it once it is gone."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-icons")

SOURCES = {
    "KxQ/src/KxQGui/Literal.cpp":
        'void f() { env->icon(QStringLiteral("stop.png"), QStringLiteral("robot/")); }\n',
    "KxQ/src/KxQGui/Constant.cpp":
        'const char* const MAP_DIR = "map/";\n'
        'void f() { createAction(QStringLiteral("zoom.png"), MAP_DIR, tr("Zoom")); }\n',
    "Clients/Editor/src/FWEGui/Sum.cpp":
        'const QString ourFolder = QStringLiteral("transfer/");\n'
        'void f() { env->pixmap(QStringLiteral("grey_bar.png"),\n'
        '                       ourFolder + QStringLiteral("disabled/")); }\n',
    # A table whose rows meet their folder at one call further down.
    "Clients/Editor/src/FWEMap/Table.cpp":
        'const Row ROWS[] = {{"/start", "start_scan.png"}, {"/step", "step_scan.png"}};\n'
        'void f(const Row& r) { createAction(r.icon, QStringLiteral("scan/")); }\n',
    "Clients/Editor/src/FWEMap/Path.cpp":
        'QPixmap p(dir.filePath(QStringLiteral("cursors/pick.bmp")));\n'
        '// "commented_out.png" in "robot/" is no request\n'
        'QString made = base + QStringLiteral("_open.png");\n',
}
ICONS = ["robot/stop.png", "map/zoom.png", "transfer/disabled/grey_bar.png",
         "scan/start_scan.png", "scan/step_scan.png", "cursors/pick.bmp"]


def run(missing=(), extra=()):
    with tempfile.TemporaryDirectory() as root:
        for path, text in SOURCES.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as stream:
                stream.write(text)
        for icon in list(ICONS) + list(extra):
            if icon in missing:
                continue
            full = os.path.join(root, "resources/icons", icon)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            open(full, "wb").close()
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


class CheckIconsTest(unittest.TestCase):
    def test_every_folder_form_is_found(self):
        code, out = run()
        self.assertEqual(code, 0, out)

    def test_a_missing_file_is_reported_with_its_source(self):
        for icon in ICONS:
            with self.subTest(icon=icon):
                code, out = run(missing={icon})
                self.assertEqual(code, 1, out)
                self.assertIn("resources/icons/" + icon + " is missing", out)
                self.assertIn("1 icon file(s) missing", out)

    def test_a_file_in_another_folder_does_not_count(self):
        code, out = run(missing={"robot/stop.png"}, extra={"map/stop.png"})
        self.assertEqual(code, 1)
        self.assertIn("Literal.cpp:1: resources/icons/robot/stop.png", out)


if __name__ == "__main__":
    unittest.main()
