"""GUI tests of the reader: the real executable under Xvfb with metacity, driven with xdotool.

Run as: gui_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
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

from harness import FRAME, Display, Reader, SCREEN, Screen, poll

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
        # Type a keyword into the form's field, which has the keyboard, and submit it with Return.
        mark = reader.mark()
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


class MovingByThePanel(ReaderTestCase):
    def test_any_mouse_button_on_the_panel_moves_the_window_but_not_on_a_button(self):
        reader = self.start_on_help_page()
        time.sleep(0.5)
        for button in (3, 2):
            left, top, width, height = reader.geometry()
            mark = reader.mark()
            self.drag(left + 200, top + 12, 60, 40, button)
            poll(lambda: reader.geometry()[:2] == (left + 60, top + 40), 10,
                 "a drag with mouse button %d to move the window by (60, 40) from %r" % (button, (left, top)))
            self.assertEqual(reader.geometry()[2:], (width, height))
            self.assertFalse(reader.lines[mark:], "a drag on the panel navigates nowhere")

        # A press on a button, with any mouse button, leaves the window where it is. The press is
        # released away from the button, so no command runs either.
        for index, button in ((SUBJECTS, 1), (RANDOM, 3), (TITLES, 2)):
            before = reader.geometry()
            x, y = reader.button_origin(index)
            mark = reader.mark()
            self.drag(before[0] + x + 9, before[1] + y + 11, 80, 60, button)
            time.sleep(1.0)  # a move, had one started, ends with the release
            self.assertEqual(reader.geometry(), before, "mouse button %d on command button %d" % (button, index))
            self.assertFalse(reader.lines[mark:], "a press released off the button runs no command")
        before = reader.geometry()
        x, y = reader.button_origin(from_right=CLOSE)
        self.drag(before[0] + x + 9, before[1] + y + 11, -80, 60, 3)
        time.sleep(1.0)
        self.assertEqual(reader.geometry(), before, "right mouse button on the close button")
        self.assertIsNone(reader.process.poll())


class ButtonStates(ReaderTestCase):
    def state_of(self, reader, origin, scheme):
        """Which colour set the button at `origin` (client area) shows, or None with what was seen.
        Row 2 is the first row of the fill inside the frame and the inner edge, row 19 the last;
        column 2 is clear of pictures and captions."""
        left, top, _, _ = reader.geometry()
        pixels = self.display.grab(left + origin[0], top + origin[1], 22, 22)
        seen = (pixels[2][2], pixels[19][2])
        for name, (face, gradient) in zip(STATE_NAMES, scheme):
            expected = tuple(tuple(round(a + (b - a) * row / 21) for a, b in zip(rgb(face), rgb(gradient)))
                             for row in (2, 19))
            if all(abs(s - e) <= 3 for pixel, want in zip(seen, expected) for s, e in zip(pixel, want)):
                return name, seen
        return None, seen

    def assertState(self, reader, origin, scheme, state, what):
        result = []

        def shows():
            result[:] = self.state_of(reader, origin, scheme)
            return result[0] == state
        try:
            poll(shows, 5, "%s to show the %s colours" % (what, state))
        except AssertionError:
            raise self.failureException("%s shows %s (top and bottom fill pixels %r), not the %s colours"
                                        % (what, result[0] or "no colour set", result[1], state)) from None

    def test_normal_hover_and_pressed_colours(self):
        reader = self.start_on_help_page()
        left, top, _, _ = reader.geometry()
        away = (left + 300, top + 200)
        buttons = [("Subjects", reader.button_origin(SUBJECTS), NEO_GRASS),
                   ("Search", reader.button_origin(SEARCH), NEO_GRASS),
                   ("Minimize", reader.button_origin(from_right=MINIMIZE), NEO_SUN),
                   ("Maximize", reader.button_origin(from_right=MAXIMIZE), NEO_SKY),
                   ("Close", reader.button_origin(from_right=CLOSE), NEO_ROSE)]
        self.display.move_pointer(*away)
        for name, origin, scheme in buttons:
            self.assertState(reader, origin, scheme, "normal", name + " with the pointer away")

        for name, origin, scheme in buttons:
            centre = (left + origin[0] + 9, top + origin[1] + 11)
            self.display.move_pointer(*centre)
            self.assertState(reader, origin, scheme, "hover", name + " under the pointer")
            self.display.xdotool("mousedown", 1)
            self.assertState(reader, origin, scheme, "pressed", name + " with the left button down")
            # Out of the button with the button still down, then released there: normal, no command.
            self.display.move_pointer(*away)
            self.assertState(reader, origin, scheme, "normal", name + " left with the left button down")
            self.display.xdotool("mouseup", 1)
            self.assertState(reader, origin, scheme, "normal", name + " after the release away from it")
        self.assertEqual(reader.geometry()[2:], (600, 400))
        self.assertIsNone(reader.process.poll())

        # Released over the button: the command runs and the button shows the hover set again.
        name, origin, scheme = buttons[1]
        self.display.move_pointer(left + origin[0] + 9, top + origin[1] + 11)
        self.assertState(reader, origin, scheme, "hover", "Search under the pointer again")
        mark = reader.mark()
        self.display.xdotool("mousedown", 1)
        self.assertState(reader, origin, scheme, "pressed", "Search with the left button down again")
        self.display.xdotool("mouseup", 1)
        reader.wait_shown("search.html", mark)
        self.assertState(reader, origin, scheme, "hover", "Search after its click")
        self.display.move_pointer(*away)
        self.assertState(reader, origin, scheme, "normal", "Search after the pointer left")


class Hints(ReaderTestCase):
    def test_each_button_shows_its_hint(self):
        reader = self.start_on_help_page()
        left, top, _, _ = reader.geometry()
        hints = [(reader.button_origin(SUBJECTS), "Subjects Index"),
                 (reader.button_origin(TITLES), "Title Index"),
                 (reader.button_origin(SEARCH), "Search for keywords"),
                 (reader.button_origin(RANDOM), "Random subject"),
                 (reader.button_origin(BACK), "Back"),
                 (reader.button_origin(FORWARD), "Forward"),
                 (reader.button_origin(from_right=MINIMIZE), "Minimize"),
                 (reader.button_origin(from_right=MAXIMIZE), "Maximize / Restore"),
                 (reader.button_origin(from_right=CLOSE), "Close Vellumar")]
        for (x, y), hint in hints:
            self.display.move_pointer(left + 300, top + 200)
            poll(lambda: not self.display.viewable_windows("TOOLTIP"), 10, "no hint away from the buttons")
            self.display.move_pointer(left + x + 9, top + y + 11)
            try:
                tip = poll(lambda: self.display.viewable_windows("TOOLTIP"), 5, "a hint for %r" % hint)
            except AssertionError:
                # xdotool moves the pointer in one jump, a hand in many small steps: on a loaded machine
                # GTK has once missed the one motion event. A second one, still on the button.
                self.display.move_pointer(left + x + 10, top + y + 12)
                tip = poll(lambda: self.display.viewable_windows("TOOLTIP"), 10, "a hint for %r" % hint)
            _, tip_x, tip_y, tip_width, tip_height = tip[0]
            time.sleep(0.3)  # let it paint
            # The tooltip's window has a see-through margin around its dark box, which confuses OCR on
            # a short word; its edge can still read as a stray bar at either end.
            text = self.display.read_text(tip_x + TIP_MARGIN, tip_y + TIP_MARGIN, tip_width - 2 * TIP_MARGIN,
                                          tip_height - 2 * TIP_MARGIN, light_on_dark=True,
                                          one_line=True).strip("|[]! ")
            if text != hint:
                self.display.screenshot(os.path.join(ARTEFACTS, "hint-%s.png" % hint.split()[0].lower()))
            self.assertEqual(text, hint)


class FailureBox(ReaderTestCase):
    def test_a_failed_command_shows_its_message_and_the_program_goes_on(self):
        # A root path that reads back reliably: the box shows it inside the message.
        root = os.path.join(tempfile.gettempdir(), "vellumar-box-%d-%d" % (os.getpid(), int(time.time())))
        reader = Reader(self.display, EXE, WRITER, root=root)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        # The search page cannot be written where a folder has its name.
        target = os.path.join(reader.page_folder, "search.html")
        os.mkdir(target)
        reader.click_button(SEARCH)
        box = reader.find_window("Vellumar", timeout=30)
        message = 'Cannot create file "%s". Is a directory.' % target
        time.sleep(0.5)
        x, y, width, height = self.display.viewable_rect(box)
        self.display.screenshot(os.path.join(ARTEFACTS, "failure-box.png"))
        # The box's text, less its OK button at the bottom. The box wraps the line where it likes
        # (after a slash too), so the comparison leaves out white space.
        self.assertErrorIcon(x, y, height)
        shown = self.display.read_text(x + ICON_STRIP, y, width - ICON_STRIP, height - 45)
        self.assertEqual("".join(shown.split()), "".join(message.split()), "the box shows %r" % shown)

        self.display.xdotool("windowactivate", "--sync", box)
        reader.key("Return")
        poll(lambda: not self.display.viewable_rect(box), 10, "Return to dismiss the box")
        self.assertIsNone(reader.process.poll(), "the program goes on")
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)


class NewWindowLinks(ReaderTestCase):
    def test_help_page_links_go_to_the_default_browser(self):
        # A desktop of our own whose default web browser records what it is asked to open.
        home = tempfile.mkdtemp(prefix="vellumar-desktop-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        opened = os.path.join(home, "opened")
        browser = os.path.join(home, "browser")
        with open(browser, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % opened)
        os.chmod(browser, stat.S_IRWXU)
        os.makedirs(os.path.join(home, "data", "applications"))
        os.makedirs(os.path.join(home, "config"))
        with open(os.path.join(home, "data", "applications", "recording-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Recording browser\nExec=%s %%u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n" % browser)
        with open(os.path.join(home, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=recording-browser.desktop\n"
                    "x-scheme-handler/https=recording-browser.desktop\n")
        env = {"XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
               "BROWSER": browser}
        reader = Reader(self.display, EXE, WRITER, env=env)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()

        def recorded():
            if not os.path.exists(opened):
                return []
            with open(opened) as f:
                return f.read().split()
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


class StartUpMessages(ReaderTestCase):
    def expect_message(self, reader, message):
        box = reader.find_window("Error", timeout=60)
        reader.wait_line("^error " + re.escape(message) + "$")
        time.sleep(0.5)
        x, y, _, height = self.display.viewable_rect(box)
        self.display.screenshot(os.path.join(ARTEFACTS, "error-box.png"))
        self.assertErrorIcon(x, y, height)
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


class FullTextSearch(ReaderTestCase):
    def test_indexing_progress_then_a_search_and_a_result(self):
        def write(reader):
            subprocess.run([WRITER, os.path.join(reader.folder, "Orrindex.orx"), "fulltext"], check=True)
        reader = self.start(writer=False, prepare=write)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()

        # While the worker indexes, the bottom panel shows the line and its bar.
        match = reader.wait_line(r"fulltext preparing ([1-9]\d?)$", timeout=60)
        x, y, width, height = reader.geometry()

        def bar_pixels():
            strip = self.display.grab(x + 5, y + height - 15, width - 10, 10)
            return sum(1 for row in strip for (r, g, b) in row if (r, g, b) == rgb(0x0059B3))
        # A loaded machine may take a moment to paint the panel.
        poll(lambda: bar_pixels() > 0 or any("fulltext ready" in line for line in reader.lines), 20,
             "the progress bar in the bottom panel (from %s %%)" % match.group(1))
        self.display.screenshot(os.path.join(ARTEFACTS, "indexing-progress.png"))

        # The subject index links to a full-text search; before the index is ready the page says so.
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        if not any("fulltext ready" in line for line in reader.lines):
            mark = reader.mark()
            reader.key("Tab", "Return")
            reader.wait_shown("fulltext.htm", mark)
            with open(os.path.join(reader.page_folder, "fulltext.htm"), "rb") as f:
                page = f.read()
            if b"being prepared" not in page:
                self.assertTrue(any("fulltext ready" in line for line in reader.lines), page)
            reader.click_button(SUBJECTS)
            reader.wait_shown("2670.htm", mark)

        reader.wait_line(r"fulltext ready 100$", timeout=120)
        time.sleep(0.3)
        strip = self.display.grab(x + 5, y + height - 15, width - 10, 10)
        self.assertEqual(sum(1 for row in strip for (r, g, b) in row if (r, g, b) == rgb(0x0059B3)), 0,
                         "the progress line is gone once the index is ready")

        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_line(r"navigating file://.*/fulltext\.htm\?q=compiling&start=0$", mark)
        reader.wait_shown("fulltext.htm", mark)
        self.assertPageFile(reader, "fulltext.htm", "3 articles match")
        self.assertPageFile(reader, "fulltext.htm", '<a href="1.htm">Compiler</a>')
        self.assertPageFile(reader, "fulltext.htm", "<b>compiling</b>")
        time.sleep(0.5)
        self.display.screenshot(os.path.join(ARTEFACTS, "fulltext-results.png"))

        # The first result is the article whose title matches; following it shows that article.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("1.htm", mark)
        self.assertPageFile(reader, "1.htm", "Compiler")
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "fulltext.htm")),
                         "the light clean-up removes the results page like any other")
        self.display.screenshot(os.path.join(ARTEFACTS, "fulltext-result-opened.png"))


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

    def magenta_on_screen(self, reader):
        """The long article's end block shows only when the page is scrolled to its end."""
        left, top, width, height = reader.geometry()
        pixels = self.display.grab(left + 10, top + 40, width - 40, height - 70)
        return sum(1 for row in pixels for (r, g, b) in row if r > 240 and g < 20 and b > 240) > 1000

    def test_back_and_forward_by_buttons_keys_mouse_and_menu(self):
        reader = self.start_on_help_page()
        self.assertButtons(reader, back=False, forward=False)
        self.display.screenshot(os.path.join(ARTEFACTS, "history-start.png"))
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
        self.display.screenshot(os.path.join(ARTEFACTS, "history-back-scrolled.png"))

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
        self.display.screenshot(os.path.join(ARTEFACTS, "history-context-menu.png"))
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
        self.display.screenshot(os.path.join(ARTEFACTS, "find-first.png"))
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
        self.display.screenshot(os.path.join(ARTEFACTS, "find-none.png"))

        # Tab leaves the field for the page: End then scrolls the page, not the field's cursor.
        mark = reader.mark()
        reader.key("ctrl+a")
        reader.type("towns")
        self.expect_count(reader, "1 of 40", mark)
        reader.key("Tab", "End")
        poll(lambda: History.magenta_on_screen(self, reader), 10, "End to scroll the page")

        # Esc closes the bar and gives the bottom panel back.
        reader.key("Escape")
        poll(lambda: not self.bottom_is_find_bar(reader), 10, "the bottom panel to come back")
        self.assertEqual(self.yellow_pixels(reader), 0)
        self.display.screenshot(os.path.join(ARTEFACTS, "find-closed.png"))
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
        self.display.screenshot(os.path.join(ARTEFACTS, "zoom-200.png"))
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
        self.display.screenshot(os.path.join(ARTEFACTS, "print-dialog.png"))
        self.display.xdotool("windowactivate", "--sync", dialog)
        reader.key("Escape")
        poll(lambda: not self.display.viewable_rect(dialog), 10, "Esc to close the print dialog")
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


def gradient_row(colours, row, rows):
    """The colour of `row` of a vertical gradient from colours[0] to colours[1] over `rows` rows."""
    return tuple(round(a + (b - a) * row / (rows - 1)) for a, b in zip(rgb(colours[0]), rgb(colours[1])))


def near(pixel, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


class DarkAppearance(ReaderTestCase):
    NIGHT_PANEL = (0x4A5566, 0x1A2638)

    def test_dark_preference_gives_dark_pages_and_panels(self):
        reader = Reader(self.display, EXE, WRITER, env=self.dark_desktop())
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        time.sleep(1.0)
        self.display.screenshot(os.path.join(ARTEFACTS, "dark-help-page.png"))
        left, top, width, height = reader.geometry()

        # The top panel: the night colours in the same gradient, left of the caption.
        column = self.display.grab(left + 180, top + 4, 1, 26)
        for row in (2, 13, 23):
            self.assertTrue(near(column[row][0], gradient_row(self.NIGHT_PANEL, row, 26)),
                            "top panel row %d is %r" % (row, column[row][0]))
        # The page: a dark ground, light text and light blue links.
        pixels = [p for row in self.display.grab(left + 10, top + 34, width - 40, height - 60) for p in row]
        ground = max(set(pixels), key=pixels.count)
        self.assertTrue(near(ground, (0x1D, 0x21, 0x28)), "the page's ground is %r" % (ground,))
        self.assertGreater(sum(1 for (r, g, b) in pixels if min(r, g, b) > 190), 300, "light text")
        self.assertGreater(sum(1 for (r, g, b) in pixels if b > 230 and 110 < r < 170 and 150 < g < 200), 30,
                           "light blue links")
        # The page file itself is the help page as always.
        with open(os.path.join(reader.page_folder, "help.html"), "rb") as f:
            text = f.read()
        self.assertTrue(text.startswith(b"<html lang=en"))
        self.assertNotIn(b"1d2128", text)
        # An article, the find bar: dark as well.
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        reader.key("ctrl+f")
        time.sleep(1.0)
        (bar,), = self.display.grab(left + 400, top + height - 4 - 20, 1, 1)
        self.assertTrue(near(bar, gradient_row(self.NIGHT_PANEL, 8, 28)), "the find bar's row 8 is %r" % (bar,))
        self.display.screenshot(os.path.join(ARTEFACTS, "dark-article.png"))


class StartUpGround(ReaderTestCase):
    """While WebKit's process starts, the place of the page shows the ground the page will have, never
    the window's grey: watched from the start of the process to the help page, on a light and on a
    dark desktop."""

    def test_the_page_area_shows_the_page_ground_from_the_first_frame(self):
        screen = Screen(self.display)
        self.addCleanup(screen.close)
        # The window comes up centred. A strip of the page's left margin (the help page keeps ten
        # pixels clear there), below the top panel.
        strip = ((SCREEN[0] - 600) // 2 + FRAME + 3, (SCREEN[1] - 400) // 2 + FRAME + 26 + 10, 1, 100)
        laid_out = re.compile(r"^\[\d+\] laid out file://.*/help\.html$")
        for name, env, ground in (("light", {}, (0xFF, 0xFF, 0xFF)), ("dark", self.dark_desktop(), (0x1D, 0x21, 0x28))):
            with self.subTest(desktop=name):
                empty = screen.colours(strip)
                reader = Reader(self.display, EXE, WRITER, env=env)
                self.addCleanup(reader.close)
                before_page, after_page = [], []
                deadline = time.monotonic() + 60
                while len(after_page) < 20 and time.monotonic() < deadline:
                    page_done = any(laid_out.match(line) for line in list(reader.lines))
                    colours = screen.colours(strip)
                    if colours != empty:
                        (after_page if page_done else before_page).append(colours)
                    time.sleep(0.005)
                self.assertTrue(before_page, "the window was never seen before its first page was laid out")
                self.assertTrue(after_page, "the help page was not laid out within a minute")
                self.assertEqual(after_page[-1], {ground}, "the help page's margin")
                others = sorted({c for colours in before_page + after_page for c in colours} - {ground})
                self.assertEqual(others, [], "seen in the page's place while the page was coming: %r" % others)
                reader.close()


class HighDpi(unittest.TestCase):
    def heading_width(self, display, reader, scale):
        """The width of the help page's black heading, from the web view's area only."""
        left, top, width, height = reader.geometry()
        pixels = display.grab(left + 10 * scale, top + 32 * scale, width - 40 * scale, height // 3)
        columns = [x for row in pixels for x, (r, g, b) in enumerate(row) if r < 60 and g < 60 and b < 60]
        return max(columns) - min(columns)

    def start(self, display, env):
        reader = Reader(display, EXE, WRITER, env=env)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        time.sleep(1.0)
        return reader

    def test_scale_two_doubles_everything_and_stays_sharp(self):
        display = Display(screen=(1600, 1000))
        self.addCleanup(display.close)
        normal = self.start(display, {})
        normal_heading = self.heading_width(display, normal, 1)
        normal.close()

        reader = self.start(display, {"GDK_SCALE": "2"})
        self.assertEqual(reader.geometry()[2:], (1200, 800))
        display.screenshot(os.path.join(ARTEFACTS, "scale-2.png"))
        left, top, _, _ = reader.geometry()
        # The Subjects button, 44 device pixels high: from its frame down through its fill, every pixel
        # is one of its own colours (frame, edges, a row of the gradient), none a blend of two: sharp.
        x, y = 2 * (4 + 2), 2 * (4 + 2)
        column = [row[0] for row in display.grab(left + x + 4, top + y, 1, 44)]  # left of the picture
        own = [rgb(0x376F15), rgb(0xDBF5CB), rgb(0x5CB924)] + [gradient_row(NEO_GRASS[0], r, 22) for r in range(22)]
        self.assertTrue(near(column[0], rgb(0x376F15)), column[:4])
        self.assertTrue(near(column[-1], rgb(0x376F15)) or near(column[-1], rgb(0x5CB924)), column[-4:])
        blended = [(i, p) for i, p in enumerate(column) if not any(near(p, c, 2) for c in own)]
        self.assertFalse(blended, "pixels of no colour of the button's: %r" % blended)
        # The top panel is 52 device pixels high: the page begins below it.
        self.assertTrue(near(display.grab(left + 600, top + 8 + 51, 1, 1)[0][0],
                             rgb(0x0059B3)), "the panel's dark bottom edge at device row 51")
        # The page's text, twice as large.
        self.assertAlmostEqual(self.heading_width(display, reader, 2) / normal_heading, 2.0, delta=0.15)


def rgb(value):
    return value >> 16, (value >> 8) & 255, value & 255


if __name__ == "__main__":
    EXE, WRITER, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
