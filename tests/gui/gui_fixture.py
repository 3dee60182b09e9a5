"""What the GUI tests share: the paths they are given, the window's measures and colours, a test case
that starts the reader under its own Xvfb, and a fake desktop that records what it is handed.

A test file runs as: <file> <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import shutil
import stat
import sys
import tempfile
import time
import unittest

from harness import Display, Reader

EXE = WRITER = ARTEFACTS = None

MINIMIZE, MAXIMIZE, CLOSE = 66, 43, 20  # window buttons: left edge from the panel's right edge
SUBJECTS, TITLES, SEARCH, RANDOM, BACK, FORWARD = 0, 1, 2, 3, 4, 5

# The buttons' colour sets as (face, gradient): normal, hover and pressed.
NEO_GRASS = ((0xE8F9DD, 0x8EDF5E), (0xD2F2BF, 0x77D83D), (0x83DC4E, 0xA6E680))
NEO_SUN = ((0xFFFFF0, 0xF9D820), (0xFFFCD5, 0xDCBC05), (0xF5D105, 0xFBF066))
NEO_SKY = ((0xDDEEFF, 0x6CB6FF), (0xD7EBFF, 0x46A3FF), (0x66B3FF, 0x9DCEFF))
NEO_ROSE = ((0xFFE8E8, 0xFF9595), (0xFFDFDF, 0xFF7777), (0xFFA6A6, 0xFFB9B9))
STATE_NAMES = ("normal", "hover", "pressed")


# The see-through margin of a tooltip's window around the box that holds the hint.
TIP_MARGIN = 8

# Width of the box's left strip that holds the error icon.
ICON_STRIP = 70


class ReaderTestCase(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def start(self, writer=True, prepare=None):
        reader = Reader(self.display, EXE, WRITER if writer else None, prepare)
        self.addCleanup(reader.close)
        return reader

    def dark_desktop(self):
        """The environment of a desktop whose GTK settings prefer the dark appearance."""
        home = tempfile.mkdtemp(prefix="vellumar-dark-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.makedirs(os.path.join(home, "gtk-3.0"))
        with open(os.path.join(home, "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")
        return {"XDG_CONFIG_HOME": home}

    def start_on_help_page(self):
        reader = self.start()
        reader.wait_shown("help.html", timeout=60)
        # The "laid out" line that follows the load is in before a test starts watching for new lines.
        reader.wait_line(r"^\[\d+\] laid out file://.*/help\.html$", 0, 30)
        reader.find_window()
        return reader

    def drag(self, x, y, dx, dy, button):
        """Presses `button` at screen point (x, y), moves by (dx, dy) in ten steps and releases."""
        self.display.move_pointer(x, y)
        time.sleep(0.1)
        self.display.xdotool("mousedown", button)
        for step in range(1, 11):
            self.display.move_pointer(x + dx * step // 10, y + dy * step // 10)
            time.sleep(0.03)
        self.display.xdotool("mouseup", button)

    def assertErrorIcon(self, x, y, height):
        # The error icon stands at the left of the box's text: a red disc.
        strip = self.display.grab(x, y, ICON_STRIP, height)
        red = sum(1 for row in strip for (r, g, b) in row if r > 160 and g < 80 and b < 80)
        self.assertGreater(red, 200, "no error icon at the left of the box")

    def magenta_on_screen(self, reader):
        """The long article's end block shows only when the page is scrolled to its end."""
        left, top, width, height = reader.geometry()
        pixels = self.display.grab(left + 10, top + 40, width - 40, height - 70)
        return sum(1 for row in pixels for (r, g, b) in row if r > 240 and g < 20 and b > 240) > 1000

    def assertPageFile(self, reader, name, contains=None):
        path = os.path.join(reader.page_folder, name)
        self.assertTrue(os.path.isfile(path), "%s is missing from the page folder" % name)
        if contains is not None:
            with open(path, "rb") as f:
                self.assertIn(contains.encode(), f.read())


def recording_desktop(test, kinds, name):
    """A desktop of the test's own whose default program for each of `kinds` (MIME types and
    x-scheme-handler/... types) writes what it is handed to a file. Returns the environment for the
    reader and a function that returns what the program was handed so far."""
    home = tempfile.mkdtemp(prefix="vellumar-desktop-")
    test.addCleanup(shutil.rmtree, home, ignore_errors=True)
    opened = os.path.join(home, "opened")
    program = os.path.join(home, name)
    with open(program, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % opened)
    os.chmod(program, stat.S_IRWXU)
    os.makedirs(os.path.join(home, "data", "applications"))
    os.makedirs(os.path.join(home, "config"))
    entry = "recording-%s.desktop" % name
    with open(os.path.join(home, "data", "applications", entry), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recording %s\nExec=%s %%u\nMimeType=%s;\n"
                % (name, program, ";".join(kinds)))
    with open(os.path.join(home, "config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join("%s=%s\n" % (kind, entry) for kind in kinds))
    env = {"XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "BROWSER": program}

    def recorded():
        if not os.path.exists(opened):
            return []
        with open(opened) as f:
            return f.read().split()
    return env, recorded


def gradient_row(colours, row, rows):
    """The colour of `row` of a vertical gradient from colours[0] to colours[1] over `rows` rows."""
    return tuple(round(a + (b - a) * row / (rows - 1)) for a, b in zip(rgb(colours[0]), rgb(colours[1])))


def near(pixel, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def rgb(value):
    return value >> 16, (value >> 8) & 255, value & 255


def main():
    """Takes the paths from the command line and runs the calling file's tests."""
    global EXE, WRITER, ARTEFACTS
    EXE, WRITER, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(module="__main__", argv=[sys.argv[0], "-v"] + sys.argv[4:])
