"""GUI tests of searching every database of the library: Ctrl+Shift+L turns the find box to the
library, its title rows come from both databases, each of another database naming it; the
full-text search lists the hits of both; opening a hit of another database switches to it.

Run as: library_search_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import gui_fixture as fx
from gui_fixture import ReaderTestCase
from harness import FRAME, Reader, poll
from library_steps import LibrarySteps

DASH = " \u2014 "
OPEN_QUOTE, CLOSE_QUOTE = "\u201c", "\u201d"


class LibrarySearch(LibrarySteps, ReaderTestCase):
    def start(self, name="run"):
        """The small encyclopedia beside the program and other.orx in the working folder; the runs of a
        test share their store, each has its own cache."""
        def write_other(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.cwd, "other.orx"), "other"], check=True)
        if not hasattr(self, "base"):
            self.base = tempfile.mkdtemp(prefix="vellumar-library-search-")
            self.addCleanup(shutil.rmtree, self.base, ignore_errors=True)
        reader = Reader(self.display, fx.EXE, fx.WRITER, write_other, env={"XDG_DATA_HOME": os.path.join(self.base, "data")},
                        root=os.path.join(self.base, name))
        self.addCleanup(reader.close)
        return reader

    def rows(self, reader, since):
        with reader.lock:
            lines = [line for line in reader.lines[since:] if line.startswith("find rows ")]
        return lines[-1][len("find rows "):].split(" | ")[1:] if lines else None

    def search_all(self, reader, folder, text):
        """Runs the full-text search of `text` from the find box (Return) and returns the page."""
        self.type_in_find_box(reader, text)
        time.sleep(0.3)
        mark = reader.mark()
        reader.key("Return")
        self.wait_loaded(reader, folder, "fulltext.htm", mark)
        return self.read(folder, "fulltext.htm")

    def page_text(self, reader):
        left, top, width, height = reader.geometry()
        return self.display.read_text(left + FRAME + 4, top + 40, width - 40, height - 80)

    def test_titles_and_full_text_of_both_databases_and_opening_the_other(self):
        reader = self.start()
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        beside = reader.page_folder

        # Ctrl+O: the other database opens; the library now holds both.
        mark = reader.mark()
        self.open_by_dialog(reader, os.path.join(reader.cwd, "other.orx"))
        reader.wait_line(r"\] loaded file://.*/cache/vellumar/pages/[0-9a-f]+-[0-9a-f]+/help\.html$", mark, 30)
        other = self.other_folder(reader)
        reader.wait_line(r"\] fulltext ready 100$", mark, 120)

        # The open database's scope first: only the other database's titles.
        mark = self.type_in_find_box(reader, "ta")
        poll(lambda: self.rows(reader, mark) is not None and "Beta" not in str(self.rows(reader, mark))
             and "Zeta one" in self.rows(reader, mark), 20, "the open database's rows")

        # Ctrl+Shift+L in the box: every database; the rows are found again at once.
        mark = reader.mark()
        reader.key("ctrl+shift+l")
        reader.wait_line(r"^find scope library$", mark)
        expected = ["Beta" + DASH + "Orrindex", "Delta" + DASH + "Orrindex", "Zeta one", "Zeta three",
                    "Zeta subjects", "Search all articles of every database for %sta%s" % (OPEN_QUOTE, CLOSE_QUOTE)]
        poll(lambda: self.rows(reader, mark) == expected, 20,
             "rows of both databases (lines %r)" % reader.lines[mark:])
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-search-titles.png"))
        left, top, width, height = reader.geometry()
        box_text = self.display.read_text(left + FRAME + 4, top + 26, width - 40, 200)
        self.assertIn("Orrindex", box_text)

        # Esc, then the full-text search of "the" over both; the index of the database beside the
        # program is built after the open one's, so until then the page names it as not searched.
        reader.key("Escape")
        time.sleep(0.3)
        deadline = time.monotonic() + 60
        page = self.search_all(reader, other, "the")
        while "Not searched" in page and time.monotonic() < deadline:
            self.assertRegex(page, r"<li>Orrindex: (still indexing \(\d+ %\)|waiting to be indexed)</li>")
            time.sleep(1)
            page = self.search_all(reader, other, "the")
        self.assertNotIn("Not searched", page)
        self.assertIn("articles match in the library", page)
        self.assertIn("<i>(Orrindex)</i>", page)
        self.assertIn("<i>(other)</i>", page)
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-search-fulltext.png"))
        text = self.page_text(reader)
        self.assertIn("library", text)

        # A hit of the database beside the program, reached by Tab and opened by Return, switches to
        # that database through the library's address and shows its page.
        links = re.findall(r'<li><a href="([^"]+)">', page)
        index = next(i for i, link in enumerate(links) if link.startswith("library.htm"))
        page_name = re.search(r"page=([0-9]+\.htm)", links[index]).group(1)
        mark = reader.mark()
        reader.key(*(["Tab"] * (index + 1) + ["Return"]))
        self.wait_loaded(reader, beside, page_name, mark)
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-search-opened.png"))
        self.assertIn("<h1>", self.read(beside, page_name))

        # Now the other database is the other one: its title, chosen in the find box, opens it.
        mark = self.type_in_find_box(reader, "zeta t")
        poll(lambda: (self.rows(reader, mark) or [""])[0] == "Zeta three" + DASH + "other", 20,
             "Zeta three of the other database first (lines %r)" % reader.lines[mark:])
        mark = reader.mark()
        reader.key("Down", "Return")
        self.wait_loaded(reader, other, "3.htm", mark)
        self.assertIn("Zeta three", self.read(other, "3.htm"))
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-search-other-title.png"))
        self.assertIn("Zeta", self.page_text(reader))
        self.assertFalse(any(line.startswith("error") for line in reader.lines), reader.lines)

        # The scope is kept: the next run's find box searches every database at once.
        reader.key("ctrl+w")
        self.assertEqual(reader.wait_exit(), 0)
        again = self.start("again")
        again.wait_line(r"^find scope library$", 0, 60)
        again.wait_shown("help.html", timeout=60)
        again.find_window()
        mark = self.type_in_find_box(again, "zeta t")
        poll(lambda: (self.rows(again, mark) or [""])[0] == "Zeta three" + DASH + "other", 20,
             "the other database's title in the next run (lines %r)" % again.lines[mark:])


if __name__ == "__main__":
    fx.main()
