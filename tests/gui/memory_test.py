"""GUI tests of the reader's memory: Ctrl+D, Ctrl+B and Ctrl+H with their pages in the page folder,
the history's filter and Clear history, a restart that brings the bookmarks and the window's place
back, and the store's faults as the window meets them.

Run as: memory_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import glob
import os
import re
import shutil
import sqlite3
import tempfile
import time

import gui_fixture as fx
from gui_fixture import *  # the measures, colours and helpers
from harness import TITLE, Reader, poll

STORE = "vellumar.sqlite3"


class MemoryCase(ReaderTestCase):
    def data_home(self):
        home = tempfile.mkdtemp(prefix="vellumar-data-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        return home

    def run_reader(self, data, first="help.html"):
        reader = Reader(self.display, fx.EXE, fx.WRITER, env={"XDG_DATA_HOME": data})
        self.addCleanup(reader.close)
        reader.wait_shown(first, timeout=60)
        reader.wait_line(r"^\[\d+\] laid out file://.*/%s$" % re.escape(first), 0, 30)
        reader.find_window()
        return reader

    def show(self, reader, key, name):
        mark = reader.mark()
        reader.key(key)
        reader.wait_shown(name, mark)

    def said(self, reader, key, pattern):
        """Presses `key` and returns the line the bottom panel shows after it."""
        mark = reader.mark()
        reader.key(key)
        return reader.wait_line(r"\] status (%s)$" % pattern, mark).group(1)

    def page(self, reader, name):
        with open(os.path.join(reader.page_folder, name), "rb") as f:
            return f.read().decode("utf-8")

    def rows(self, data, sql):
        connection = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "vellumar", STORE), uri=True)
        try:
            return connection.execute(sql).fetchall()
        finally:
            connection.close()

    def close(self, reader):
        reader.key("ctrl+w")
        self.assertEqual(reader.wait_exit(), 0)


class Bookmarks(MemoryCase):
    def test_ctrl_d_toggles_and_ctrl_b_lists(self):
        data = self.data_home()
        reader = self.run_reader(data)
        self.assertEqual(self.said(reader, "ctrl+d", ".*"), "Only an article can be bookmarked.")
        self.show(reader, "ctrl+i", "2670.htm")
        self.assertEqual(self.said(reader, "ctrl+d", "Bookmarked: .*"), "Bookmarked: Subjects Index")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-bookmarked.png"))
        self.assertEqual(self.rows(data, "SELECT address, title FROM bookmarks"), [("2670.htm", "Subjects Index")])
        self.show(reader, "ctrl+t", "2537.htm")
        self.said(reader, "ctrl+d", "Bookmarked: Title Index")
        self.show(reader, "ctrl+b", "bookmarks.htm")
        page = self.page(reader, "bookmarks.htm")
        self.assertIn("2 bookmarks", page)
        self.assertLess(page.index('<a href="2537.htm">Title Index</a>'), page.index('<a href="2670.htm">Subjects Index</a>'),
                        "the newest bookmark comes first")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-bookmarks.png"))
        # Back to the article, and Ctrl+D again removes its bookmark.
        mark = reader.mark()
        reader.key("alt+Left")
        reader.wait_shown("2537.htm", mark)
        self.assertEqual(self.said(reader, "ctrl+d", "Bookmark.*"), "Bookmark removed")
        self.assertEqual(self.rows(data, "SELECT address FROM bookmarks"), [("2670.htm",)])
        # Forward to the bookmarks page makes it again from the store.
        mark = reader.mark()
        reader.key("alt+Right")
        reader.wait_shown("bookmarks.htm", mark)
        self.assertIn("1 bookmark,", self.page(reader, "bookmarks.htm"))
        # The view's context menu has the same command (its mnemonic: k).
        self.show(reader, "ctrl+t", "2537.htm")
        left, top, _, _ = reader.geometry()
        mark = reader.mark()
        self.display.move_pointer(left + 300, top + 250)
        self.display.xdotool("click", 3)
        menu = poll(lambda: self.display.viewable_windows("POPUP_MENU"), 10, "the context menu")
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-context-menu.png"))
        _, mx, my, mw, mh = menu[0]
        self.assertIn("Bookmark this article", self.display.read_text(mx, my, mw, mh))
        reader.key("k")
        self.assertEqual(reader.wait_line(r"\] status (.*)$", mark).group(1), "Bookmarked: Title Index")
        self.assertEqual(sorted(self.rows(data, "SELECT address FROM bookmarks")), [("2537.htm",), ("2670.htm",)])


class HistoryPage(MemoryCase):
    def test_ctrl_h_filter_and_clear(self):
        data = self.data_home()
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        self.show(reader, "ctrl+t", "2537.htm")
        self.show(reader, "ctrl+h", "history.htm")
        page = self.page(reader, "history.htm")
        self.assertLess(page.index("Title Index"), page.index("Subjects Index"))
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-history.png"))
        # The filter field is the page's first control: Tab, a word, Enter.
        mark = reader.mark()
        reader.key("Tab")
        reader.type("title")
        reader.key("Return")
        reader.wait_shown("history.htm", mark)
        page = self.page(reader, "history.htm")
        self.assertIn("1 page whose title holds", page)
        self.assertIn("Title Index", page)
        self.assertNotIn("Subjects Index", page)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-history-filtered.png"))
        # "Clear history" is the page's last link: Shift+Tab reaches it from the page's start.
        self.show(reader, "ctrl+h", "history.htm")
        mark = reader.mark()
        reader.key("shift+Tab", "Return")
        self.assertEqual(reader.wait_line(r"\] status (.*)$", mark).group(1), "History cleared")
        reader.wait_shown("history.htm", mark)
        self.assertIn("No pages in the history.", self.page(reader, "history.htm"))
        poll(lambda: self.rows(data, "SELECT count(*) FROM visits") == [(0,)], 10, "the visits to go from the file")


class Restart(MemoryCase):
    def test_bookmarks_place_and_zoom_come_back(self):
        data = self.data_home()
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        self.said(reader, "ctrl+d", "Bookmarked: .*")
        reader.display.xdotool("windowsize", reader.window, 700, 500)
        reader.display.xdotool("windowmove", reader.window, 40, 60)
        poll(lambda: reader.geometry() == (40, 60, 700, 500), 10, "the window to move and grow")
        mark = reader.mark()
        reader.key("ctrl+plus")
        reader.wait_line(r"\] zoom 110$", mark)
        self.close(reader)

        again = self.run_reader(data)
        poll(lambda: again.geometry() == (40, 60, 700, 500), 10, "the window where it was left")
        again.wait_line(r"\] zoom 110$")
        self.show(again, "ctrl+b", "bookmarks.htm")
        self.assertIn('<a href="2670.htm">Subjects Index</a>', self.page(again, "bookmarks.htm"))
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-restart.png"))


class Preferences(MemoryCase):
    def settings(self, data):
        return dict(self.rows(data, "SELECT key, value FROM settings"))

    def dialog(self, reader):
        reader.key("ctrl+comma")
        return reader.find_window("Preferences")

    def test_keyboard_dialog_history_off_and_the_page_i_was_reading(self):
        data = self.data_home()
        reader = self.run_reader(data)
        # Esc cancels: nothing is kept.
        self.dialog(reader)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-preferences.png"))
        reader.key("Escape")
        poll(lambda: not self.display.run(["xdotool", "search", "--onlyvisible", "--name", "^Preferences$"]).split(),
             10, "Esc to close the dialog")
        self.assertNotIn("history.remember", self.settings(data))
        # By keyboard alone: the first control (first page) takes Down, Alt+H unticks the history,
        # Enter is OK.
        self.dialog(reader)
        time.sleep(0.5)
        reader.key("Down", "alt+h", "Return")
        poll(lambda: self.settings(data).get("history.remember") == "0", 10, "the preferences to be kept")
        self.assertEqual(self.settings(data).get("start.page"), "last")
        self.show(reader, "ctrl+i", "2670.htm")
        self.show(reader, "ctrl+t", "2537.htm")
        self.assertEqual(self.rows(data, "SELECT count(*) FROM visits"), [(0,)], "no visit kept with history off")
        self.close(reader)
        # The next start opens on the article shown last.
        again = self.run_reader(data, first="2537.htm")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-last-page.png"))


class StoreFaults(MemoryCase):
    def test_missing_data_folder_is_created(self):
        data = os.path.join(self.data_home(), "not", "yet")
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        self.said(reader, "ctrl+d", "Bookmarked: .*")
        self.assertEqual(self.rows(data, "SELECT address FROM bookmarks"), [("2670.htm",)])

    def test_folder_that_cannot_be_written_leaves_the_reader_working(self):
        data = self.data_home()
        # A file where the folder should be: no folder can be made there, even for root.
        with open(os.path.join(data, "vellumar"), "w") as f:
            f.write("not a folder\n")
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        line = self.said(reader, "ctrl+d", "Cannot save.*")
        self.assertIn(os.path.join(data, "vellumar"), line)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-cannot-save.png"))
        self.show(reader, "ctrl+t", "2537.htm")
        self.show(reader, "ctrl+b", "bookmarks.htm")
        self.assertIn("No bookmarks yet", self.page(reader, "bookmarks.htm"))
        self.assertEqual(os.listdir(data), ["vellumar"], "nothing is written elsewhere")

    def test_store_that_is_not_sqlite_is_set_aside_and_told_once(self):
        data = self.data_home()
        os.makedirs(os.path.join(data, "vellumar"))
        junk = b"this is not a database\n" * 100
        with open(os.path.join(data, "vellumar", STORE), "wb") as f:
            f.write(junk)
        reader = self.run_reader(data)
        line = reader.wait_line(r"\] status (.*)$").group(1)
        self.assertIn("kept as", line)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-set-aside.png"))
        aside = glob.glob(os.path.join(data, "vellumar", STORE + ".corrupt-*"))
        self.assertEqual(len(aside), 1)
        self.assertRegex(aside[0], r"\.corrupt-\d{8}-\d{6}$")
        with open(aside[0], "rb") as f:
            self.assertEqual(f.read(), junk)
        self.show(reader, "ctrl+i", "2670.htm")
        self.said(reader, "ctrl+d", "Bookmarked: .*")
        self.close(reader)
        again = self.run_reader(data)
        self.show(again, "ctrl+b", "bookmarks.htm")
        self.assertIn("2670.htm", self.page(again, "bookmarks.htm"))
        self.assertFalse([l for l in again.lines if "] status" in l], "told once, not at every start")

    def test_newer_store_is_only_read(self):
        data = self.data_home()
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        self.said(reader, "ctrl+d", "Bookmarked: .*")
        self.close(reader)
        connection = sqlite3.connect(os.path.join(data, "vellumar", STORE))
        connection.execute("PRAGMA user_version = 99")
        connection.close()
        again = self.run_reader(data)
        self.assertIn("newer version", again.wait_line(r"\] status (.*)$").group(1))
        self.show(again, "ctrl+t", "2537.htm")
        self.assertIn("only read", self.said(again, "ctrl+d", "Cannot save.*"))
        self.show(again, "ctrl+b", "bookmarks.htm")
        self.assertIn("2670.htm", self.page(again, "bookmarks.htm"))
        self.assertEqual(self.rows(data, "PRAGMA user_version"), [(99,)], "never downgraded")

    def test_two_readers_keep_every_bookmark(self):
        data = self.data_home()
        first = self.run_reader(data)
        second = self.run_reader(data)
        def both():
            found = self.display.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(TITLE)])
            return found.split() if len(found.split()) == 2 else None
        ids = poll(both, 30, "two reader windows")
        # The first reader's window was alone when it was found; the other one is the second's.
        second.window = [w for w in ids if w != first.window][0]
        for reader, key, title in ((first, "ctrl+i", "Subjects Index"), (second, "ctrl+t", "Title Index")):
            self.display.xdotool("windowactivate", "--sync", reader.window)
            time.sleep(0.3)
            self.show(reader, key, "2670.htm" if key == "ctrl+i" else "2537.htm")
            self.assertEqual(self.said(reader, "ctrl+d", "Bookmarked: .*"), "Bookmarked: " + title)
        self.assertEqual(sorted(self.rows(data, "SELECT address FROM bookmarks")), [("2537.htm",), ("2670.htm",)])
        self.display.xdotool("windowactivate", "--sync", first.window)
        time.sleep(0.3)
        self.show(first, "ctrl+b", "bookmarks.htm")
        self.assertIn("2 bookmarks", self.page(first, "bookmarks.htm"))


if __name__ == "__main__":
    fx.main()
