"""GUI tests of find in page, zoom and print.

Run as: find_zoom_print_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import fcntl
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import gui_fixture as fx
from gui_fixture import *  # the measures, colours and helpers
from harness import FRAME, Display, Reader, SCREEN, Screen, poll


class FindInPage(ReaderTestCase):
    def yellow_pixels(self, reader):
        left, top, width, height = reader.geometry()
        pixels = self.display.grab(left + 10, top + 32, width - 40, height - 70)
        return sum(1 for row in pixels for (r, g, b) in row if r > 240 and 190 < g < 225 and b < 80)

    def bottom_is_find_bar(self, reader):
        """The find bar is 28 pixels high where the bottom panel is 12: 20 pixels up from the window's
        foot lies the web view's white page while the panel is there, the bar's gradient otherwise."""
        left, top, width, height = reader.geometry()
        (pixel,), = self.display.grab(left + 400, top + height - 4 - 20, 1, 1)
        return pixel != (255, 255, 255)

    def count_shown(self, reader):
        """What OCR reads of the "n of m" count: small screen text wants a smooth enlargement and a
        clean black on white."""
        left, top, width, height = reader.geometry()
        with tempfile.TemporaryDirectory(prefix="vellumar-ocr-") as folder:
            shot = os.path.join(folder, "count.png")
            self.display.run(["import", "-window", "root", "-crop", "110x20+%d+%d" % (left + 4 + 260, top + height - 4 - 24),
                              shot], check=True)
            subprocess.run(["convert", shot, "+repage", "-colorspace", "Gray", "-resize", "400%", "-threshold", "60%",
                            "-bordercolor", "white", "-border", "20", shot], check=True)
            text = subprocess.run(["tesseract", shot, "-", "--psm", "7"], capture_output=True, text=True).stdout
        return " ".join(text.split())

    def expect_count(self, reader, text, mark):
        reader.wait_line(r"\] find-count %s$" % re.escape(text), mark)
        poll(lambda: self.count_shown(reader) == text, 10, "the bar to show %r (shows %r)"
             % (text, self.count_shown(reader)))

    def test_find_bar_counts_highlights_wraps_and_closes(self):
        reader = self.start_on_help_page()
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        mark = reader.mark()
        reader.key("Tab", "Tab", "Return")
        reader.wait_shown("4.htm", mark)
        self.assertFalse(self.bottom_is_find_bar(reader))

        reader.key("ctrl+f")
        poll(lambda: self.bottom_is_find_bar(reader), 10, "the find bar to take the bottom panel's place")
        self.assertEqual(self.yellow_pixels(reader), 0)
        # Highlighted as it is typed; no capital, so case is ignored: Quartz and quartz, 7 in all.
        mark = reader.mark()
        reader.type("quartz")
        self.expect_count(reader, "1 of 7", mark)
        poll(lambda: self.yellow_pixels(reader) > 100, 10, "the first match to be marked")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-first.png"))
        typed = [int(m.group(1)) for m in (re.match(r"^\[(\d+)\] find-typed q$", l) for l in reader.lines[mark:]) if m]
        marked = [int(m.group(1)) for m in (re.match(r"^\[(\d+)\] find-highlight$", l) for l in reader.lines[mark:])
                  if m]
        print("first highlight %d ms after the first letter" % (marked[0] - typed[0]), file=sys.stderr)

        # Enter and F3 step forward, Shift with either steps back, and the count wraps at the ends.
        for keys, expected in ((["Return"], "2 of 7"), (["shift+Return"], "1 of 7"), (["F3"], "2 of 7"),
                               (["shift+F3", "shift+F3"], "7 of 7"), (["F3"], "1 of 7")):
            mark = reader.mark()
            reader.key(*keys)
            self.expect_count(reader, expected, mark)
            self.assertGreater(self.yellow_pixels(reader), 100, "a marked match after %s" % keys)

        # A capital makes the case count: only the two "Quartz".
        mark = reader.mark()
        reader.key("ctrl+f")
        reader.type("Quartz")
        self.expect_count(reader, "1 of 2", mark)
        mark = reader.mark()
        reader.type("y")
        self.expect_count(reader, "No matches", mark)
        poll(lambda: self.yellow_pixels(reader) == 0, 10, "no match marked")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-none.png"))

        # Tab leaves the field for the page: End then scrolls the page, not the field's cursor.
        mark = reader.mark()
        reader.key("ctrl+a")
        reader.type("towns")
        self.expect_count(reader, "1 of 40", mark)
        reader.key("Tab", "End")
        poll(lambda: self.magenta_on_screen(reader), 10, "End to scroll the page")

        # Esc closes the bar and gives the bottom panel back.
        reader.key("Escape")
        poll(lambda: not self.bottom_is_find_bar(reader), 10, "the bottom panel to come back")
        self.assertEqual(self.yellow_pixels(reader), 0)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-closed.png"))
        self.assertIsNone(reader.process.poll())


class ZoomAndPrint(ReaderTestCase):
    def heading_width(self, reader):
        """The width of the page's black heading text, in screen pixels (the link below it is blue)."""
        left, top, width, height = reader.geometry()
        pixels = self.display.grab(left + 10, top + 32, width - 40, 180)
        columns = [x for row in pixels for x, (r, g, b) in enumerate(row) if r < 80 and g < 80 and b < 80]
        return max(columns) - min(columns) if columns else 0

    def zoom(self, reader, keys, level):
        mark = reader.mark()
        reader.key(*keys)
        reader.wait_line(r"\] zoom %d$" % level, mark)
        time.sleep(0.7)  # the view lays the page out again

    def test_zoom_steps_hold_for_every_page_and_print_opens_the_dialog(self):
        reader = self.start_on_help_page()
        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark)
        time.sleep(0.7)
        normal = self.heading_width(reader)
        self.assertGreater(normal, 50)

        # Ctrl+plus five times: 110, 125, 150, 175, 200 %.
        for level in (110, 125, 150, 175):
            self.zoom(reader, ["ctrl+plus"], level)
        self.zoom(reader, ["ctrl+equal"], 200)
        doubled = self.heading_width(reader)
        self.assertAlmostEqual(doubled / normal, 2.0, delta=0.15)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "zoom-200.png"))
        # Another page keeps the level.
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark)
        time.sleep(0.7)
        self.assertAlmostEqual(self.heading_width(reader) / normal, 2.0, delta=0.15)

        # Ctrl+0 back to 100 %; Ctrl+minus down to 50 % and no further.
        self.zoom(reader, ["ctrl+0"], 100)
        self.assertAlmostEqual(self.heading_width(reader) / normal, 1.0, delta=0.08)
        for level in (90, 80, 75, 67, 50, 50):
            self.zoom(reader, ["ctrl+minus"], level)
        self.assertAlmostEqual(self.heading_width(reader) / normal, 0.5, delta=0.08)
        # Ctrl with the wheel turned away from the user: one step larger; without Ctrl no zoom.
        left, top, width, height = reader.geometry()
        self.display.move_pointer(left + 300, top + 200)
        mark = reader.mark()
        self.display.xdotool("keydown", "ctrl")
        self.display.xdotool("click", 4)
        self.display.xdotool("keyup", "ctrl")
        reader.wait_line(r"\] zoom 67$", mark)
        self.display.xdotool("click", 4)
        time.sleep(0.5)
        self.assertFalse([l for l in reader.lines[mark:] if "] zoom 75" in l])

        # Ctrl+P opens the desktop's print dialog; Esc leaves it, and the reader goes on.
        mark = reader.mark()
        reader.key("ctrl+p")
        reader.wait_line(r"\] print$", mark)
        dialog = reader.find_window("Print", timeout=30)
        time.sleep(1.0)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "print-dialog.png"))
        self.display.xdotool("windowactivate", "--sync", dialog)
        reader.key("Escape")
        poll(lambda: not self.display.viewable_rect(dialog), 10, "Esc to close the print dialog")
        self.assertIsNone(reader.process.poll())


if __name__ == "__main__":
    fx.main()
