"""GUI tests of the reader's memory: Ctrl+D, Ctrl+B and Ctrl+H with their pages in the page folder,
the history's filter and Clear history, a restart that brings the bookmarks and the window's place
back, and the store's faults as the window meets them.

Run as: memory_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import glob
import json
import os
import re
import shutil
import sqlite3
import tempfile
import time

import gui_fixture as fx
from gui_fixture import *  # the measures, colours and helpers
from harness import SCREEN, TITLE, Reader, poll

STORE = "vellumar.sqlite3"
# The page's ground in the dark colours and in the light ones.
DARK_GROUND = (0x1D, 0x21, 0x28)
LIGHT_GROUND = (0xFF, 0xFF, 0xFF)


class MemoryCase(ReaderTestCase):
    def data_home(self):
        home = tempfile.mkdtemp(prefix="vellumar-data-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        return home

    def run_reader(self, data, first="help.html", env=None):
        reader = Reader(self.display, fx.EXE, fx.WRITER, env=dict(env or {}, XDG_DATA_HOME=data))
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

    def settings(self, data):
        return dict(self.rows(data, "SELECT key, value FROM settings"))

    def dialog(self, reader):
        reader.key("ctrl+comma")
        return reader.find_window("Preferences")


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


class PlaceOnRestart(MemoryCase):
    def test_maximized_window_comes_back_maximized_over_its_place(self):
        data = self.data_home()
        reader = self.run_reader(data)
        reader.display.xdotool("windowsize", reader.window, 700, 500)
        reader.display.xdotool("windowmove", reader.window, 40, 60)
        poll(lambda: reader.geometry() == (40, 60, 700, 500), 10, "the window to move and grow")
        reader.key("F11")
        poll(lambda: reader.geometry() == (0, 0) + SCREEN, 10, "F11 to maximize")
        self.close(reader)
        self.assertEqual(self.rows(data, "SELECT value FROM settings WHERE key = 'window.maximized'"), [("1",)])

        again = self.run_reader(data)
        poll(lambda: again.geometry() == (0, 0) + SCREEN, 10, "the window maximized again")
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-restart-maximized.png"))
        # Restoring goes back to the place it had before it was maximized.
        again.key("F11")
        poll(lambda: again.geometry() == (40, 60, 700, 500), 10, "F11 to restore the place left")

    def test_place_off_every_screen_comes_back_on_the_screen(self):
        data = self.data_home()
        self.close(self.run_reader(data))
        # As left on a second monitor since unplugged: right of and below the only screen there is now.
        connection = sqlite3.connect(os.path.join(data, "vellumar", STORE))
        with connection:
            for key, value in (("window.x", "2600"), ("window.y", "1400"), ("window.width", "700"),
                               ("window.height", "500"), ("window.maximized", "0")):
                connection.execute("INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)", (key, value))
        connection.close()
        reader = self.run_reader(data)
        time.sleep(0.5)
        left, top, width, height = reader.geometry()
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-restart-off-screen.png"))
        self.assertTrue(0 <= left and 0 <= top and left + width <= SCREEN[0] and top + height <= SCREEN[1],
                        "the window at %r is on the %r screen" % ((left, top, width, height), SCREEN))
        # It shows there: the page's ground, not the screen's black, in the middle of the window.
        (middle,), = self.display.grab(left + width // 2, top + height // 2, 1, 1)
        self.assertNotEqual(middle, (0, 0, 0))
        self.show(reader, "ctrl+i", "2670.htm")


class Preferences(MemoryCase):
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


class ExportImport(MemoryCase):
    def choose_in_file_dialog(self, reader, title, path):
        """Types `path` into the desktop's file dialog titled `title` and presses Return."""
        dialog = reader.find_window(title, timeout=30)
        time.sleep(0.5)
        self.display.xdotool("windowactivate", "--sync", dialog)
        reader.key("ctrl+a")
        reader.type(path)
        time.sleep(0.5)
        reader.key("Return")

    def test_export_and_import_buttons(self):
        data = self.data_home()
        work = self.data_home()
        reader = self.run_reader(data)
        self.show(reader, "ctrl+i", "2670.htm")
        self.said(reader, "ctrl+d", "Bookmarked: .*")
        # Export: Alt+E in the dialog, a file name typed into the desktop's save dialog.
        exported = os.path.join(work, "moved.json")
        self.dialog(reader)
        time.sleep(0.5)
        mark = reader.mark()
        reader.key("alt+e")
        self.choose_in_file_dialog(reader, "Export bookmarks and history", exported)
        self.assertEqual(reader.wait_line(r"\] status (.*)$", mark).group(1),
                         "Bookmarks and history written to " + exported)
        with open(exported, encoding="utf-8") as f:
            content = json.load(f)
        self.assertEqual([(b["address"], b["title"]) for b in content["bookmarks"]], [("2670.htm", "Subjects Index")])
        self.assertIn(("2670.htm", "Subjects Index"), [(v["address"], v["title"]) for v in content["history"]])
        # Import: the same file with one more bookmark, as from another machine, by Alt+I.
        moved = dict(content["bookmarks"][0], address="2537.htm", title="Title Index")
        content["bookmarks"].append(moved)
        imported = os.path.join(work, "from the other machine.json")
        with open(imported, "w", encoding="utf-8") as f:
            json.dump(content, f)
        mark = reader.mark()
        reader.key("alt+i")
        self.choose_in_file_dialog(reader, "Import bookmarks and history", imported)
        line = reader.wait_line(r"\] status (.*)$", mark).group(1)
        self.assertRegex(line, r"^1 bookmark added and \d+ visits? read from " + re.escape(imported) + "$")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-imported.png"))
        self.assertEqual(sorted(self.rows(data, "SELECT address, title FROM bookmarks")),
                         [("2537.htm", "Title Index"), ("2670.htm", "Subjects Index")])
        # The preferences dialog is still up; Esc closes it, and Ctrl+B lists both.
        self.display.xdotool("windowactivate", "--sync", reader.find_window("Preferences"))
        reader.key("Escape")
        poll(lambda: not self.display.run(["xdotool", "search", "--onlyvisible", "--name", "^Preferences$"]).split(),
             10, "Esc to close the dialog")
        reader.find_window()
        self.display.xdotool("windowactivate", "--sync", reader.window)
        self.show(reader, "ctrl+b", "bookmarks.htm")
        self.assertIn('<a href="2537.htm">Title Index</a>', self.page(reader, "bookmarks.htm"))

class PageColours(MemoryCase):
    def page_ground(self, reader):
        left, top, width, height = reader.geometry()
        pixels = [p for row in self.display.grab(left + 10, top + 34, width - 40, height - 60) for p in row]
        return max(set(pixels), key=pixels.count)

    def test_page_colours_light_and_dark_from_the_next_start(self):
        # Each choice against the desktop's own preference, so that only the choice can give it.
        light_desktop = {}
        for choice, downs, desktop, ground in (("dark", 2, light_desktop, DARK_GROUND),
                                               ("light", 1, self.dark_desktop(), LIGHT_GROUND)):
            data = self.data_home()
            reader = self.run_reader(data, env=desktop)
            self.assertNotEqual(self.page_ground(reader), ground, choice)
            # First page, history, days, place, then the colours: four Tabs, then Down. Return on the
            # list would open it: Shift+Tab goes back to the check box, where Return is OK.
            self.dialog(reader)
            time.sleep(0.5)
            reader.key(*(["Tab"] * 4 + ["Down"] * downs))
            time.sleep(0.3)
            self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-preferences-%s.png" % choice))
            reader.key("shift+Tab", "Return")
            poll(lambda: self.settings(data).get("page.colours") == choice, 10, "the colours to be kept")
            self.close(reader)
            again = self.run_reader(data, env=desktop)
            time.sleep(0.5)
            self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-page-colours-%s.png" % choice))
            self.assertTrue(near(self.page_ground(again), ground), "%s: the page's ground is %r"
                            % (choice, self.page_ground(again)))
            # The caption stays readable on the panels of the choice: dark text on light, light on dark.
            left, top, width, _ = again.geometry()
            caption = [p for row in self.display.grab(left + width // 2 - 50, top + 6, 100, 16) for p in row]
            text = [p for p in caption if (max(p) < 90 if choice == "light" else min(p) > 200)]
            self.assertGreater(len(text), 40, "%s: the caption's text pixels" % choice)
            self.close(again)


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

    def test_store_with_a_damaged_table_is_set_aside_after_the_window_is_up(self):
        data = self.data_home()
        self.close(self.run_reader(data))
        path = os.path.join(data, "vellumar", STORE)
        connection = sqlite3.connect(path)
        with connection:
            connection.executemany(
                "INSERT INTO bookmarks(db_identity, db_path, db_name, address, title, time) VALUES(?, ?, ?, ?, ?, ?)",
                [("x", "/x.orx", "x.orx", "%d.htm" % n, "Article %d " % n + "x" * 200, n) for n in range(200)])
        connection.close()
        with open(path, "rb") as f:
            good = f.read()
        # The middle of the file is the inside of the bookmarks table: the header and schema read well,
        # so only the check of every page, made once the window is up, finds it.
        middle = len(good) // 2
        damaged = good[:middle] + b"\x5a" * 3000 + good[middle + 3000:]
        with open(path, "wb") as f:
            f.write(damaged)
        reader = self.run_reader(data)
        line = reader.wait_line(r"\] status (.*)$").group(1)
        self.assertIn("damaged", line)
        self.assertIn("kept as", line)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "memory-set-aside-later.png"))
        aside = glob.glob(path + ".corrupt-*")
        self.assertEqual(len(aside), 1)
        with open(aside[0], "rb") as f:
            self.assertEqual(f.read(), damaged)
        self.show(reader, "ctrl+i", "2670.htm")
        self.assertEqual(self.said(reader, "ctrl+d", "Bookmarked: .*"), "Bookmarked: Subjects Index")
        self.assertEqual(self.rows(data, "SELECT address FROM bookmarks"), [("2670.htm",)])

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
