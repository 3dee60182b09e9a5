"""GUI test of the full-text results on the sample encyclopedia: the query `lisp` run from the find
box's full-text row lists the article titled "Lisp" first, and the snippets are the articles' own text
(no navigation line, no "Subject:" line, no repeated title) with the query's word in bold, in the page
folder and on screen. The real reader under Xvfb, driven with xdotool.

Run as: results_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import html
import os
import re
import shutil
import time

import gui_fixture as fx
from gui_fixture import ReaderTestCase
from harness import poll

OPEN_QUOTE, CLOSE_QUOTE = "\u201c", "\u201d"
PREPARING = " (full-text search is being prepared)"


class FullTextResults(ReaderTestCase):
    def rows(self, reader, since):
        """(chosen row, [labels]) of the find box's last change after `since`, or None."""
        match = None
        with reader.lock:
            for line in reader.lines[since:]:
                if line.startswith("find rows "):
                    match = line
        if match is None:
            return None
        parts = match[len("find rows "):].split(" | ")
        return int(parts[0]), [p.replace(PREPARING, "") for p in parts[1:]]

    def test_the_title_first_and_snippets_of_the_articles_own_text(self):
        # The sample the build places beside the reader.
        sample = os.path.join(os.path.dirname(fx.EXE), "Orrindex.orx")
        if not os.path.isfile(sample):
            self.skipTest("no sample encyclopedia in this build")

        def copy(reader):
            shutil.copyfile(sample, os.path.join(reader.folder, "Orrindex.orx"))
        reader = self.start(writer=False, prepare=copy)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        reader.wait_line(r"fulltext ready 100$", timeout=120)
        time.sleep(0.3)

        # Ctrl+L, "lisp": the titles, then the full-text row, which Down reaches last.
        mark = reader.mark()
        reader.key("ctrl+l")
        reader.wait_line(r"^find open$", mark)
        time.sleep(0.3)
        mark = reader.mark()
        reader.type("lisp")
        full_text_row = "Search all articles for %slisp%s" % (OPEN_QUOTE, CLOSE_QUOTE)
        poll(lambda: (self.rows(reader, mark) or (0, []))[1][-1:] == [full_text_row], 20,
             "the full-text row (lines %r)" % reader.lines[mark:])
        count = len(self.rows(reader, mark)[1])
        mark = reader.mark()
        reader.key(*["Down"] * count)
        poll(lambda: (self.rows(reader, mark) or (-1, []))[0] == count - 1, 10, "the full-text row chosen")
        mark = reader.mark()
        reader.key("Return")
        reader.wait_shown("fulltext.htm", mark)

        with open(os.path.join(reader.page_folder, "fulltext.htm"), "rb") as f:
            page = f.read().decode("utf-8")
        items = re.findall(r'<li><a href="(\d+)\.htm">(.*?)</a><br>(.*?)</li>', page)
        self.assertGreater(len(items), 5, page[:2000])
        titles = [html.unescape(title) for _, title, _ in items]
        self.assertEqual(titles[0], "Lisp", titles[:5])
        self.assertIn("LISP Machine LISP", titles)
        for _, title, snippet in items:
            text = html.unescape(re.sub(r"</?b>", "", snippet))
            self.assertNotIn("Subjects | Titles", text, title)
            self.assertNotIn("Subject:", text, title)
            self.assertNotIn("Last updated", text, title)
            self.assertFalse(text.startswith(html.unescape(title) + " "), "%s: %s" % (title, text))
            # Wherever the word shows, it is in bold.
            self.assertNotRegex(re.sub(r"<b>.*?</b>", "", snippet), r"(?i)\blisp\b", title)
        self.assertRegex(items[0][2], r"<b>[Ll][Ii][Ss][Pp]</b>", titles[0])

        # On screen: the first result is Lisp, and no snippet shows the navigation line.
        time.sleep(0.5)
        left, top, _, _ = reader.geometry()
        shown = self.display.read_text(left + 4, top + 30, 592, 330)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "fulltext-ranking.png"))
        self.assertRegex(shown, r"1\.? Lisp\b", shown)
        self.assertNotIn("Subjects | Titles", shown)
        self.assertNotIn("Subject:", shown)
        self.assertLess(shown.index("Lisp"), shown.index("LISP Machine") if "LISP Machine" in shown else len(shown),
                        shown)


if __name__ == "__main__":
    fx.main()
