"""GUI tests of start-up and the window's chrome: moving, maximizing and minimizing the frameless
window, the buttons' colours and hints, messages at start-up and after a failure, the dark and the
scaled desktop, and the page's ground from the first frame.

Run as: chrome_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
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
                self.display.screenshot(os.path.join(fx.ARTEFACTS, "hint-%s.png" % hint.split()[0].lower()))
            self.assertEqual(text, hint)


class FailureBox(ReaderTestCase):
    def test_a_failed_command_shows_its_message_and_the_program_goes_on(self):
        # A root path that reads back reliably: the box shows it inside the message.
        root = os.path.join(tempfile.gettempdir(), "vellumar-box-%d-%d" % (os.getpid(), int(time.time())))
        reader = Reader(self.display, fx.EXE, fx.WRITER, root=root)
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
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "failure-box.png"))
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


class StartUpMessages(ReaderTestCase):
    def expect_message(self, reader, message):
        box = reader.find_window("Error", timeout=60)
        reader.wait_line("^error " + re.escape(message) + "$")
        time.sleep(0.5)
        x, y, _, height = self.display.viewable_rect(box)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "error-box.png"))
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


class DarkAppearance(ReaderTestCase):
    NIGHT_PANEL = (0x4A5566, 0x1A2638)

    def test_dark_preference_gives_dark_pages_and_panels(self):
        reader = Reader(self.display, fx.EXE, fx.WRITER, env=self.dark_desktop())
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        time.sleep(1.0)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "dark-help-page.png"))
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
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "dark-article.png"))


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
                reader = Reader(self.display, fx.EXE, fx.WRITER, env=env)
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
        reader = Reader(display, fx.EXE, fx.WRITER, env=env)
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
        display.screenshot(os.path.join(fx.ARTEFACTS, "scale-2.png"))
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


if __name__ == "__main__":
    fx.main()
