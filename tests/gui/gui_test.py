"""GUI tests of the reader: the real executable under Xvfb with metacity, driven with xdotool.

Run as: gui_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import fcntl
import os
import re
import sys
import time
import unittest

from harness import Display, Reader, SCREEN, poll

EXE = WRITER = ARTEFACTS = None

MINIMIZE, MAXIMIZE, CLOSE = 66, 43, 20  # window buttons: left edge from the panel's right edge
SUBJECTS, TITLES, SEARCH, RANDOM = 0, 1, 2, 3


class ReaderTestCase(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)

    def start(self, writer=True, prepare=None):
        reader = Reader(self.display, EXE, WRITER if writer else None, prepare)
        self.addCleanup(reader.close)
        return reader

    def start_on_help_page(self):
        reader = self.start()
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        return reader

    def assertPageFile(self, reader, name, contains=None):
        path = os.path.join(reader.page_folder, name)
        self.assertTrue(os.path.isfile(path), "%s is missing from the page folder" % name)
        if contains is not None:
            with open(path, "rb") as f:
                self.assertIn(contains.encode(), f.read())


class Browsing(ReaderTestCase):
    def test_help_page_then_toolbar_search_and_links(self):
        reader = self.start_on_help_page()
        self.assertPageFile(reader, "help.html")
        self.assertPageFile(reader, "orrindex.css")
        # Outer size 600 x 400, centred on the screen.
        x, y, width, height = reader.geometry()
        self.assertEqual((width, height), (600, 400))
        self.assertEqual((x, y), ((SCREEN[0] - 600) // 2, (SCREEN[1] - 400) // 2))
        self.display.screenshot(os.path.join(ARTEFACTS, "help-page.png"))

        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        self.assertPageFile(reader, "2670.htm", "Subjects Index")

        # The subject index links to 3.htm: Tab reaches the link, Return follows it.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("3.htm", mark)
        self.assertPageFile(reader, "3.htm", "Gamma")
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "2670.htm")),
                         "the light clean-up should have removed the previous article")

        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark)
        self.assertPageFile(reader, "2537.htm", "Title Index")
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("1.htm", mark)
        # Article 1 links to article 2, which names two images.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("2.htm", mark)
        self.assertPageFile(reader, "2.htm", "Beta")
        self.assertPageFile(reader, "1.jpg")
        self.assertPageFile(reader, "2.jpg")
        self.display.screenshot(os.path.join(ARTEFACTS, "article.png"))

        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        self.assertPageFile(reader, "search.html", "command_find")
        # Type a keyword into the form's field and submit it with Return.
        mark = reader.mark()
        reader.key("Tab")
        reader.type("greek")
        reader.key("Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        for n in (1, 2, 3):
            self.assertPageFile(reader, "search.html", '%d.htm' % n)
        self.display.screenshot(os.path.join(ARTEFACTS, "search-results.png"))

        # Random subject: a page name from 1 to ArticleCount - 1 (2670 in the fixture).
        for _ in range(3):
            mark = reader.mark()
            reader.click_button(RANDOM)
            match = reader.wait_line(r"\] (?:loaded|failed) file://%s/(-?\d+)\.htm$" % re.escape(reader.page_folder),
                                     mark)
            self.assertTrue(1 <= int(match.group(1)) <= 2670, match.group(0))

        # The close button ends the process.
        reader.click_button(from_right=CLOSE)
        self.assertEqual(reader.wait_exit(), 0)


class WindowOperations(ReaderTestCase):
    def test_maximize_toggle_double_click_move_minimize(self):
        reader = self.start_on_help_page()
        reader.click_button(from_right=MAXIMIZE)
        poll(lambda: reader.geometry()[2:] == SCREEN, 10, "the window to fill the screen")
        reader.click_button(from_right=MAXIMIZE)
        poll(lambda: reader.geometry()[2:] == (600, 400), 10, "the window to come back to 600 x 400")

        # A double-click on the panel's caption does what one click of the button does.
        reader.click(300, 12, repeat=2)
        poll(lambda: reader.geometry()[2:] == SCREEN, 10, "the double-click to maximize")
        reader.click_button(from_right=MAXIMIZE)
        poll(lambda: reader.geometry()[2:] == (600, 400), 10, "the window to be restored")

        # Dragging the panel moves the window; any mouse button does.
        time.sleep(0.5)
        before = reader.geometry()
        left, top = before[0], before[1]
        self.display.move_pointer(left + 200, top + 12)
        self.display.xdotool("mousedown", 1)
        for step in range(1, 11):
            self.display.move_pointer(left + 200 + 6 * step, top + 12 + 4 * step)
            time.sleep(0.03)
        self.display.xdotool("mouseup", 1)
        poll(lambda: reader.geometry()[:2] != before[:2], 10, "the window to move")
        self.assertEqual(reader.geometry()[2:], (600, 400))

        # The window manager keeps the smallest size.
        self.display.xdotool("windowsize", reader.window, 300, 200)
        time.sleep(0.5)
        width, height = reader.geometry()[2:]
        self.assertGreaterEqual(width, 600)
        self.assertGreaterEqual(height, 400)

        reader.click_button(from_right=MINIMIZE)
        poll(lambda: "Iconic" in self.display.run(["xprop", "-id", reader.window, "WM_STATE"]), 10,
             "the window to be minimized")
        self.assertIsNone(reader.process.poll())


class StartUpMessages(ReaderTestCase):
    def expect_message(self, reader, message):
        box = reader.find_window("Error", timeout=60)
        reader.wait_line("^error " + re.escape(message) + "$")
        self.display.screenshot(os.path.join(ARTEFACTS, "error-box.png"))
        # Return dismisses the box; the program then ends by itself.
        self.display.xdotool("windowactivate", "--sync", box)
        reader.key("Return")
        reader.wait_exit()
        self.assertFalse(any(" loaded file://" in line for line in reader.lines), "no page is shown")

    def test_missing_database(self):
        reader = self.start(writer=False)
        self.expect_message(reader, "Orrindex database file Orrindex.orx does not exists!")
        self.assertTrue(os.path.isdir(reader.page_folder), "the page folder is made before the check")

    def test_database_held_by_another_program(self):
        holder = []

        def lock(reader):
            handle = open(os.path.join(reader.folder, "Orrindex.orx"), "rb")
            fcntl.flock(handle, fcntl.LOCK_EX)
            holder.append(handle)
        reader = self.start(prepare=lock)
        self.addCleanup(lambda: holder and holder[0].close())
        self.expect_message(reader, "Could not initializate Orrindex")


if __name__ == "__main__":
    EXE, WRITER, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
