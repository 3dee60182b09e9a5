"""GUI tests of the find box's Return and its text size: Return on a typed title opens that article,
other text runs the full-text search; the field and the rows are drawn in the desktop's normal font,
which follows the desktop's setting and GDK's scale, and the rows fill the page's height. The real
reader under Xvfb, driven with xdotool.

Run as: find_box_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import gui_fixture as fx
from gui_fixture import ReaderTestCase
from harness import FRAME, Display, Reader, poll

TOP_PANEL, BOTTOM_PANEL, WINDOW_HEIGHT = 26, 12, 400
OPEN_QUOTE, CLOSE_QUOTE = "\u201c", "\u201d"
PREPARING = " (full-text search is being prepared)"


def write_lisp(reader):
    subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "lisp"], check=True)


def full_text_row(text):
    return "Search all articles for %s%s%s" % (OPEN_QUOTE, text, CLOSE_QUOTE)


class FindBoxCase(ReaderTestCase):
    def start_lisp(self, env=None):
        reader = Reader(self.display, fx.EXE, None, write_lisp, env)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        time.sleep(0.5)
        return reader

    def rows(self, reader, since):
        """The labels of the box's last change after `since`, or None."""
        with reader.lock:
            lines = [line for line in reader.lines[since:] if line.startswith("find rows ")]
        if not lines:
            return None
        return [p.replace(PREPARING, "") for p in lines[-1][len("find rows "):].split(" | ")[1:]]

    def type_in_box(self, reader, text, rows=None):
        mark = reader.mark()
        reader.key("ctrl+l")
        reader.wait_line(r"^find open$", mark)
        time.sleep(0.3)
        mark = reader.mark()
        reader.type(text)
        if rows is not None:
            poll(lambda: self.rows(reader, mark) == rows, 20, "the rows %r (lines %r)" % (rows, reader.lines[mark:]))
        time.sleep(0.5)
        return mark

    def page(self, reader, name):
        with open(os.path.join(reader.page_folder, name), "rb") as f:
            return f.read().decode("utf-8", "replace")


class ReturnInTheFindBox(FindBoxCase):
    def test_a_typed_title_opens_its_article_other_text_finds_articles(self):
        reader = self.start_lisp()
        # The full-text index of the small database is ready within seconds; its results are the point.
        reader.wait_line(r"fulltext ready 100$", timeout=120)

        # "lisp" is a title and starts two longer ones: no row is chosen, Return opens "Lisp".
        self.type_in_box(reader, "lisp", ["Lisp", "Lisp machine", "LISP Machine LISP", full_text_row("lisp")])
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-lisp.png"))
        mark = reader.mark()
        reader.key("Return")
        reader.wait_shown("5.htm", mark)
        reader.wait_line(r"^find closed$", mark)
        self.assertIn("<h1>Lisp</h1>", self.page(reader, "5.htm"))
        with reader.lock:
            self.assertFalse([l for l in reader.lines[mark:] if "fulltext.htm" in l], "the full-text search ran")
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-lisp-opened.png"))

        # Case and blanks around the text do not count.
        self.type_in_box(reader, "  LISP MACHINE ")
        mark = reader.mark()
        reader.key("Return")
        reader.wait_shown("7.htm", mark)
        self.assertIn("<h1>Lisp machine</h1>", self.page(reader, "7.htm"))

        # Text that is no title, though titles hold it: the full-text results, as before.
        self.type_in_box(reader, "machine", ["Lisp machine", "LISP Machine LISP", full_text_row("machine")])
        mark = reader.mark()
        reader.key("Return")
        reader.wait_shown("fulltext.htm", mark)
        page = self.page(reader, "fulltext.htm")
        self.assertIn("Full-text search for %smachine%s" % (OPEN_QUOTE, CLOSE_QUOTE), page)
        for article in ("6.htm", "7.htm"):
            self.assertIn('href="%s"' % article, page)
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "7.htm")))
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-machine-results.png"))


class FindBoxFont(FindBoxCase):
    def measure(self, reader, scale=1):
        """Opens the box on "arc" (more titles than it lists) and returns the trace's figures and the
        ink heights on screen of the field's text and of the first row's text, in device pixels."""
        mark = self.type_in_box(reader, "arc")
        layout = reader.wait_line(r"^find layout (\d+) (\d+) (\d+) (\d+)$", mark)
        x, y, width, row_height = (int(v) for v in layout.groups())
        font = reader.wait_line(r"^find font (\d+) (\d+) (\d+) (\d+)$", mark)
        field, rows, desktop, title_rows = (int(v) for v in font.groups())
        left, top, _, _ = reader.geometry()

        def ink_height(area_top, area_height):
            # Black text on the field's and the rows' light ground; in the field, the caret after the text
            # is as tall as a line.
            pixels = self.display.grab(left + x * scale, top + area_top * scale, width * scale, area_height * scale)
            dark = [i for i, row in enumerate(pixels) if any(max(p) < 110 for p in row)]
            return dark[-1] - dark[0] + 1 if dark else 0
        page_top = FRAME + TOP_PANEL
        return {"field": field, "rows": rows, "desktop": desktop, "title rows": title_rows, "y": y,
                "row height": row_height, "field ink": ink_height(page_top + 3, y - page_top - 6),
                "row ink": ink_height(y + 1, row_height - 2)}

    def assertFitsThePage(self, m):
        bottom = m["y"] + (m["title rows"] + 1) * m["row height"]
        self.assertLessEqual(bottom, WINDOW_HEIGHT - FRAME - BOTTOM_PANEL, "the rows run past the page: %r" % m)

    def steady_caret_desktop(self, font=None):
        """A desktop whose caret does not blink (it is measured with the text), in `font` if given."""
        home = tempfile.mkdtemp(prefix="vellumar-font-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.makedirs(os.path.join(home, "gtk-3.0"))
        with open(os.path.join(home, "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-cursor-blink=false\n" + ("gtk-font-name=%s\n" % font if font else ""))
        return {"XDG_CONFIG_HOME": home}

    def test_the_desktop_font_and_rows_that_fill_the_page(self):
        reader = self.start_lisp(self.steady_caret_desktop())
        normal = self.measure(reader)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-font.png"))
        # The field and the rows in the desktop's normal font (17 pixels high on Xvfb's default desktop),
        # not the panels' 11-pixel one (13 high, its capitals 8 pixels on screen).
        self.assertEqual((normal["field"], normal["rows"]), (normal["desktop"], normal["desktop"]), normal)
        self.assertGreaterEqual(normal["desktop"], 15, normal)
        self.assertGreater(normal["row ink"], 8, normal)  # "Arc 1": a capital's height
        self.assertGreaterEqual(normal["field ink"], normal["desktop"] - 2, normal)
        # All ten titles fit in the 600x400 window, under the field and above the bottom panel.
        self.assertEqual(normal["title rows"], 10, normal)
        self.assertFitsThePage(normal)

        # A desktop set to a 20-point font: the box's text follows it on screen; fewer rows fit.
        reader.close()
        big = self.measure(self.start_lisp(self.steady_caret_desktop("Sans 20")))
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-font-20pt.png"))
        self.assertEqual((big["field"], big["rows"]), (big["desktop"], big["desktop"]), big)
        self.assertGreater(big["desktop"], 1.6 * normal["desktop"], (normal, big))
        self.assertGreater(big["row ink"], 1.6 * normal["row ink"], (normal, big))
        self.assertGreater(big["field ink"], 1.6 * normal["field ink"], (normal, big))
        self.assertGreaterEqual(big["title rows"], 5, big)
        self.assertLess(big["title rows"], 10, big)
        self.assertFitsThePage(big)

    def test_scale_two_doubles_the_text(self):
        self.display.close()
        self.display = Display(screen=(1600, 1000))
        self.addCleanup(self.display.close)
        reader = self.start_lisp(self.steady_caret_desktop())
        normal = self.measure(reader)
        reader.close()
        scaled = self.measure(self.start_lisp(dict(self.steady_caret_desktop(), GDK_SCALE="2")), scale=2)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "find-box-scale-2.png"))
        # GTK scales the logical sizes: the same figures in the trace, twice the pixels on screen.
        for key in ("field", "rows", "desktop", "title rows"):
            self.assertEqual(scaled[key], normal[key], (normal, scaled))
        self.assertAlmostEqual(scaled["row ink"] / normal["row ink"], 2.0, delta=0.25)
        self.assertAlmostEqual(scaled["field ink"] / normal["field ink"], 2.0, delta=0.25)


if __name__ == "__main__":
    fx.main()
