"""GUI tests of navigation and history: the toolbar, links, web links handed to the desktop, Back
and Forward by buttons, keys, mouse and menu, and a key for every command.

Run as: navigation_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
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


class Browsing(ReaderTestCase):
    def test_help_page_then_toolbar_search_and_links(self):
        reader = self.start_on_help_page()
        self.assertPageFile(reader, "help.html")
        self.assertPageFile(reader, "orrindex.css")
        # Outer size 600 x 400, centred on the screen.
        x, y, width, height = reader.geometry()
        self.assertEqual((width, height), (600, 400))
        self.assertEqual((x, y), ((SCREEN[0] - 600) // 2, (SCREEN[1] - 400) // 2))
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "help-page.png"))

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
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "article.png"))

        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        self.assertPageFile(reader, "search.html", "command_find")
        # Type a keyword into the form's field, which has the keyboard, and submit it with Return.
        mark = reader.mark()
        reader.type("greek")
        reader.key("Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        for n in (1, 2, 3):
            self.assertPageFile(reader, "search.html", '%d.htm' % n)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "search-results.png"))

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


class NewWindowLinks(ReaderTestCase):
    def test_help_page_links_go_to_the_default_browser(self):
        # A desktop of our own whose default web browser records what it is asked to open.
        env, recorded = recording_desktop(self, ["x-scheme-handler/http", "x-scheme-handler/https", "text/html"],
                                          "browser")
        reader = Reader(self.display, fx.EXE, fx.WRITER, env=env)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        mark = reader.mark()
        # The first two links of the help page, in document order.
        reader.key("Tab", "Return")
        poll(lambda: recorded() == ["https://foldoc.org/"], 20, "the browser to get the first link")
        reader.key("Tab", "Return")
        poll(lambda: len(recorded()) == 2, 20, "the browser to get the second link")
        self.assertEqual(recorded(), ["https://foldoc.org/", "https://vellumar.example.org/download"])
        time.sleep(1.0)
        # The reader itself stays on the help page.
        self.assertFalse([line for line in reader.lines[mark:] if re.search(r"\] (navigating|loaded|failed) ", line)])
        self.assertIsNone(reader.process.poll())


class History(ReaderTestCase):
    def arrow_pixels(self, reader, index):
        """How many pixels of the button's picture are the live arrow's blue (a dimmed one is grey)."""
        left, top, _, _ = reader.geometry()
        x, y = reader.button_origin(index)
        pixels = self.display.grab(left + x + 3, top + y + 3, 16, 16)
        return sum(1 for row in pixels for (r, g, b) in row if b > 150 and b > r + 60 and b > g + 40)

    def assertButtons(self, reader, back, forward):
        for index, live, name in ((BACK, back, "Back"), (FORWARD, forward, "Forward")):
            def shows():
                return (self.arrow_pixels(reader, index) > 30) == live
            poll(shows, 5, "the %s button to look %s" % (name, "live" if live else "dimmed"))

    def test_back_and_forward_by_buttons_keys_mouse_and_menu(self):
        reader = self.start_on_help_page()
        self.assertButtons(reader, back=False, forward=False)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "history-start.png"))
        # Dimmed buttons do nothing.
        mark = reader.mark()
        reader.click_button(BACK)
        reader.click_button(FORWARD)
        time.sleep(0.5)
        self.assertFalse([l for l in reader.lines[mark:] if "navigating" in l or l.endswith(("back", "forward"))])

        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        self.assertButtons(reader, back=True, forward=False)
        # The subject index's second link leads to the long article; End scrolls to its foot.
        mark = reader.mark()
        reader.key("Tab", "Tab", "Return")
        reader.wait_shown("4.htm", mark)
        with open(os.path.join(reader.page_folder, "4.htm"), "rb") as f:
            first_shown = f.read()
        self.assertFalse(self.magenta_on_screen(reader))
        reader.key("End")
        poll(lambda: self.magenta_on_screen(reader), 10, "the page to scroll to its end")
        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark)
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "4.htm")))

        # Alt+Left: the article is made again through the normal road, scrolled where it was left.
        mark = reader.mark()
        reader.key("alt+Left")
        reader.wait_line(r"\] back$", mark)
        reader.wait_shown("4.htm", mark)
        self.assertPageFile(reader, "4.htm")
        with open(os.path.join(reader.page_folder, "4.htm"), "rb") as f:
            self.assertEqual(f.read(), first_shown)
        poll(lambda: self.magenta_on_screen(reader), 10, "the article to come back scrolled to its end")
        self.assertButtons(reader, back=True, forward=True)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "history-back-scrolled.png"))

        # Backspace, with no text field focused, goes back too.
        mark = reader.mark()
        reader.key("BackSpace")
        reader.wait_shown("2670.htm", mark)
        # The mouse's forward button over the page, its back button over the top panel.
        left, top, width, height = reader.geometry()
        mark = reader.mark()
        self.display.move_pointer(left + 300, top + 200)
        self.display.xdotool("click", 9)
        reader.wait_shown("4.htm", mark)
        mark = reader.mark()
        self.display.move_pointer(left + 300, top + 12)
        self.display.xdotool("click", 8)
        reader.wait_shown("2670.htm", mark)
        # The Forward button, then Alt+Right: the end of the line, where Forward is dimmed.
        mark = reader.mark()
        reader.click_button(FORWARD)
        reader.wait_shown("4.htm", mark)
        mark = reader.mark()
        reader.key("alt+Right")
        reader.wait_shown("2537.htm", mark)
        self.assertButtons(reader, back=True, forward=False)

        # The view's own context menu: its Back goes through the same history.
        mark = reader.mark()
        self.display.move_pointer(left + 300, top + 250)
        self.display.xdotool("click", 3)
        menu = poll(lambda: self.display.viewable_windows("POPUP_MENU"), 10, "the context menu")
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "history-context-menu.png"))
        _, mx, my, mw, mh = menu[0]
        self.assertIn("Back", self.display.read_text(mx, my, mw, mh))
        reader.key("Down", "Return")
        reader.wait_line(r"\] back$", mark)
        reader.wait_shown("4.htm", mark)

        # A new page after going back drops the forward part.
        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        self.assertButtons(reader, back=True, forward=False)
        # Backspace in the form's field (which has the keyboard once the form is shown) edits the
        # field and leaves the page where it is.
        reader.type("greekx")
        mark = reader.mark()
        reader.key("BackSpace")
        time.sleep(1.0)
        self.assertFalse([l for l in reader.lines[mark:] if "navigating" in l or l.endswith("back")])
        reader.key("Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        self.assertPageFile(reader, "search.html", "3.htm")
        # Back to the blank form, forward to the results: the search runs again.
        mark = reader.mark()
        reader.key("alt+Left")
        reader.wait_shown("search.html", mark)
        with open(os.path.join(reader.page_folder, "search.html"), "rb") as f:
            self.assertNotIn(b"3.htm", f.read())
        mark = reader.mark()
        reader.key("alt+Right")
        reader.wait_shown("search.html", mark)
        self.assertPageFile(reader, "search.html", 'value="greek"')
        self.assertFalse([l for l in reader.lines if "] failed " in l], "never a page the view could not load")
        self.assertIsNone(reader.process.poll())


class Keyboard(ReaderTestCase):
    def test_every_command_has_a_key(self):
        reader = self.start_on_help_page()
        pages = re.escape(reader.page_folder)
        for keys, shown in ((["ctrl+i"], "2670.htm"), (["ctrl+t"], "2537.htm"), (["ctrl+e"], "search.html"),
                            (["F1"], "help.html"), (["ctrl+i"], "2670.htm"), (["alt+Home"], "help.html")):
            mark = reader.mark()
            reader.key(*keys)
            reader.wait_shown(shown, mark)
        mark = reader.mark()
        reader.key("ctrl+r")
        match = reader.wait_line(r"\] loaded file://%s/(\d+)\.htm$" % pages, mark)
        self.assertTrue(1 <= int(match.group(1)) <= 2670)
        # F11 maximizes and restores, as the maximize button does.
        reader.key("F11")
        poll(lambda: reader.geometry()[2:] == SCREEN, 10, "F11 to maximize the window")
        reader.key("F11")
        poll(lambda: reader.geometry()[2:] == (600, 400), 10, "F11 to restore the window")
        # Ctrl+W closes the window and ends the program.
        reader.key("ctrl+w")
        self.assertEqual(reader.wait_exit(), 0)

    def test_ctrl_q_quits(self):
        reader = self.start_on_help_page()
        reader.key("ctrl+q")
        self.assertEqual(reader.wait_exit(), 0)


if __name__ == "__main__":
    fx.main()
