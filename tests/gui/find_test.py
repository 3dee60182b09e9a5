"""GUI tests of finding: the full-text search and its index's progress, the find box (keys, a click,
the toolbar button, Esc) and the keyword form's field focus and its page for an unlisted keyword. The real reader under Xvfb, driven with xdotool.

Run as: find_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import subprocess
import time
import unittest

import gui_fixture as fx
from gui_fixture import SEARCH, SUBJECTS, ReaderTestCase, rgb
from harness import Display, Reader, FRAME, poll

FIND = 6
PREPARING = " (full-text search is being prepared)"
TOP_PANEL = 26
BOX_WIDTH = 420  # the find box over the 592-pixel page, centred
BORDER_BLUE = (0x00, 0x59, 0xB3)  # the box's frame
OPEN_QUOTE, CLOSE_QUOTE = "\u201c", "\u201d"


class FindTestCase(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.reader = Reader(self.display, fx.EXE, fx.WRITER)
        self.addCleanup(self.reader.close)
        self.reader.wait_shown("help.html", timeout=60)
        self.reader.find_window()
        time.sleep(0.5)

    def page_file(self, name):
        with open(os.path.join(self.reader.page_folder, name), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def rows(self, since):
        """The rows of the box's last change after `since`: (chosen row, [labels])."""
        match = None
        with self.reader.lock:
            for line in self.reader.lines[since:]:
                if line.startswith("find rows "):
                    match = line
        self.assertIsNotNone(match, "the box reported no rows")
        parts = match[len("find rows "):].split(" | ")
        # While the index is still being built the full-text row says so; the rows are the same.
        return int(parts[0]), [p.replace(PREPARING, "") for p in parts[1:]]

    def wait_rows(self, since, labels):
        def settled():
            try:
                return self.rows(since)[1] == labels
            except AssertionError:
                return False
        poll(settled, 20, "the rows %r (lines %r)" % (labels, self.reader.lines[since:]))

    def open_box(self, how):
        mark = self.reader.mark()
        if how == "button":
            self.reader.click_button(FIND)
        else:
            self.reader.key(how)
        self.reader.wait_line(r"^find open$", mark)
        time.sleep(0.3)

    def box_frame_pixels(self):
        """Pixels of the box's blue frame along the top of the page area."""
        left, top, _, _ = self.reader.geometry()
        x = left + FRAME + (592 - BOX_WIDTH) // 2
        strip = self.display.grab(x, top + FRAME + TOP_PANEL, BOX_WIDTH, 3)
        return sum(1 for row in strip for pixel in row if pixel == BORDER_BLUE)

    def screenshot(self, name):
        self.display.screenshot(os.path.join(fx.ARTEFACTS, name))


class FindBox(FindTestCase):
    def test_typing_choosing_with_keys_and_a_click_opens_articles(self):
        reader = self.reader
        self.assertLess(self.box_frame_pixels(), 50, "the box shows before it is opened")

        # Ctrl+L, typing: the titles that match, then the full-text row.
        self.open_box("ctrl+l")
        mark = reader.mark()
        reader.type("et")
        self.wait_rows(mark, ["Beta", "Search all articles for %set%s" % (OPEN_QUOTE, CLOSE_QUOTE)])
        self.assertGreater(self.box_frame_pixels(), 300, "the box's frame is not over the page")
        self.screenshot("find-box-typed.png")

        # Down chooses Beta, Return opens it through the dispatcher: its page and images appear.
        mark = reader.mark()
        reader.key("Down")
        poll(lambda: self.rows(mark)[0] == 0, 10, "Beta to be chosen")
        reader.key("Return")
        reader.wait_shown("2.htm", mark)
        reader.wait_line(r"^find closed$", mark)
        self.assertIn("<h1>Beta</h1>", self.page_file("2.htm"))
        for image in ("1.jpg", "2.jpg"):
            self.assertTrue(os.path.isfile(os.path.join(reader.page_folder, image)))
        time.sleep(0.5)
        self.assertLess(self.box_frame_pixels(), 50, "the box stays after a title was opened")
        self.screenshot("find-box-opened-article.png")

        # "/" on a page without a text field opens the box; a click on a row opens that title.
        self.open_box("slash")
        mark = reader.mark()
        reader.type("GAM")
        self.wait_rows(mark, ["Gamma", "Search all articles for %sGAM%s" % (OPEN_QUOTE, CLOSE_QUOTE)])
        time.sleep(0.3)
        # The rows' place in the client area, as the box reports it: click the first row's middle.
        layout = reader.wait_line(r"^find layout (\d+) (\d+) (\d+) (\d+)$", mark)
        x, y, width, row_height = (int(v) for v in layout.groups())
        mark = reader.mark()
        reader.click(x + width // 2, y + row_height // 2)
        reader.wait_shown("3.htm", mark)
        self.assertIn("<h1>Gamma</h1>", self.page_file("3.htm"))
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "2.htm")),
                         "the light clean-up should have removed the previous article")

    def test_button_and_ctrl_k_open_it_esc_gives_the_page_the_keyboard(self):
        reader = self.reader
        mark = reader.mark()
        reader.click_button(SUBJECTS)  # 2670.htm links to 3.htm
        reader.wait_shown("2670.htm", mark)
        time.sleep(0.3)

        self.open_box("button")
        mark = reader.mark()
        reader.type("alp")
        self.wait_rows(mark, ["Alpha", "Search all articles for %salp%s" % (OPEN_QUOTE, CLOSE_QUOTE)])
        self.screenshot("find-box-button.png")
        mark = reader.mark()
        reader.key("Escape")
        reader.wait_line(r"^find closed$", mark)
        time.sleep(0.3)
        self.assertLess(self.box_frame_pixels(), 50, "Esc left the box on screen")
        # The keyboard is back in the page: Tab reaches its link and Return follows it.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("3.htm", mark)

        # Ctrl+K, text that no title holds, Return: the full-text row runs the full-text search.
        self.open_box("ctrl+k")
        mark = reader.mark()
        reader.type("mancala")
        # While the index is still being built the row says so after the text.
        label = "Search all articles for %smancala%s" % (OPEN_QUOTE, CLOSE_QUOTE)

        def only_the_full_text_row():
            try:
                rows = self.rows(mark)[1]
            except AssertionError:
                return False
            return len(rows) == 1 and rows[0].startswith(label)
        poll(only_the_full_text_row, 20, "the full-text row alone (lines %r)" % self.reader.lines[mark:])
        reader.key("Return")
        reader.wait_shown("fulltext.htm", mark)
        self.assertIn("Full-text search for %smancala%s" % (OPEN_QUOTE, CLOSE_QUOTE), self.page_file("fulltext.htm"))

        # Away and Back: the results page comes back with its query, not as an article of that name.
        mark = reader.mark()
        reader.key("ctrl+t")
        reader.wait_shown("2537.htm", mark)
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "fulltext.htm")))
        time.sleep(0.3)
        mark = reader.mark()
        reader.key("alt+Left")
        reader.wait_shown("fulltext.htm", mark)
        self.assertIn("Full-text search for %smancala%s" % (OPEN_QUOTE, CLOSE_QUOTE), self.page_file("fulltext.htm"))
        self.screenshot("find-box-fulltext-back.png")

    def test_find_button_hint_names_the_key(self):
        reader = self.reader
        left, top, _, _ = reader.geometry()
        x, y = reader.button_origin(FIND)
        self.display.move_pointer(left + x + 9, top + y + 11)
        tip = poll(lambda: self.display.viewable_windows("TOOLTIP"), 10, "the find button's hint")
        _, tip_x, tip_y, tip_width, tip_height = tip[0]
        time.sleep(0.3)
        text = self.display.read_text(tip_x, tip_y, tip_width, tip_height, light_on_dark=True,
                                      one_line=True).strip("|[]! ")
        self.assertEqual(text, "Find a title (Ctrl+L)")


class KeywordForm(FindTestCase):
    def test_field_has_the_keyboard_and_unlisted_text_gets_a_page(self):
        reader = self.reader
        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        time.sleep(0.5)
        # No Tab: the field already has the keyboard. A "/" typed there is text, not the find box.
        mark = reader.mark()
        reader.type("quantum/computing")
        reader.key("Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        with reader.lock:
            self.assertNotIn("find open", reader.lines[mark:])
        page = self.page_file("search.html")
        self.assertIn('value="quantum/computing"', page)
        self.assertIn('No results for quantum/computing<br><br>'
                      '<a href="fulltext.htm?q=quantum%2Fcomputing&amp;start=0">Search all articles for '
                      + OPEN_QUOTE + "quantum/computing" + CLOSE_QUOTE + "</a>", page)
        self.screenshot("keyword-unlisted.png")

        # A listed keyword still gets its own results page, typed straight into the shown form's field
        # after Search for keywords.
        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        time.sleep(0.5)
        mark = reader.mark()
        reader.key("ctrl+a")
        reader.type("greek")
        reader.key("Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        page = self.page_file("search.html")
        for n in (1, 2, 3):
            self.assertIn('<a href="%d.htm">' % n, page)
        self.assertNotIn("fulltext.htm", page)
        self.screenshot("keyword-listed.png")


class FullTextSearch(ReaderTestCase):
    def test_indexing_progress_then_a_search_and_a_result(self):
        def write(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "fulltext"], check=True)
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
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "indexing-progress.png"))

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
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "fulltext-results.png"))

        # The first result is the article whose title matches; following it shows that article.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_shown("1.htm", mark)
        self.assertPageFile(reader, "1.htm", "Compiler")
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "fulltext.htm")),
                         "the light clean-up removes the results page like any other")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "fulltext-result-opened.png"))


if __name__ == "__main__":
    fx.main()
