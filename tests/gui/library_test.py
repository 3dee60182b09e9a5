"""GUI tests of opening other databases: a database on the command line, switching with Ctrl+O, the
library page (Ctrl+Shift+O) and its links, Back and Forward across databases, a database file dropped
on the page, the bookmarks page's link to the library, the page folder of each database, and a ZIM
and a dictd dictionary imported by orx and read in the window.

Run as: library_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import gui_fixture as fx
from gui_fixture import *  # the measures, colours and helpers
from harness import FRAME, Reader, poll
from library_steps import LibrarySteps

# The other database's subjects page has this ground; the small encyclopedia's pages are white.
OTHER_GROUND = (0xFF, 0xF0, 0xC0)


class LibraryCase(LibrarySteps, ReaderTestCase):
    def start_with(self, args=()):
        """The reader with a second database, other.orx, in its working directory, and a store and
        cache folder of its own."""
        def write_other(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.cwd, "other.orx"), "other"], check=True)
        return self.reader(write_other, args)

    def reader(self, prepare, args):
        # The store's folder is the run's own, like its cache folder.
        base = tempfile.mkdtemp(prefix="vellumar-library-")
        self.addCleanup(shutil.rmtree, base, ignore_errors=True)
        reader = Reader(self.display, fx.EXE, fx.WRITER, prepare, env={"XDG_DATA_HOME": os.path.join(base, "data")},
                        root=os.path.join(base, "run"), args=args)
        self.addCleanup(reader.close)
        return reader

    def ground(self, reader):
        """The colour most of the page area shows."""
        left, top, width, height = reader.geometry()
        pixels = self.display.grab(left + FRAME + 20, top + 60, width - 60, height - 100)
        counts = {}
        for row in pixels:
            for pixel in row:
                counts[pixel] = counts.get(pixel, 0) + 1
        return max(counts, key=counts.get)

    def other_opened(self, reader, since, screenshot=None):
        """Waits for other.orx's help page in its own page folder, opens its subjects (Ctrl+I) and
        checks their ground on screen; returns the folder."""
        reader.wait_line(r"\] loaded file://.*/cache/vellumar/pages/[0-9a-f]+-[0-9a-f]+/help\.html$", since, 30)
        other = self.other_folder(reader)
        mark = reader.mark()
        reader.key("ctrl+i")
        self.wait_loaded(reader, other, "2670.htm", mark)
        time.sleep(0.3)
        if screenshot:
            self.display.screenshot(os.path.join(fx.ARTEFACTS, screenshot))
        self.assertEqual(self.ground(reader), OTHER_GROUND, "the other database's page is on screen")
        return other

    def page_area(self, reader):
        left, top, width, height = reader.geometry()
        return left + FRAME + 4, top + 40, width - 40, 120


class CommandLine(LibraryCase):
    def test_the_database_named_on_the_command_line_opens_in_its_own_page_folder(self):
        reader = self.start_with(args=["other.orx"])
        reader.wait_line(r"\] loaded file://.*/cache/vellumar/pages/[0-9a-f]+-[0-9a-f]+/help\.html$", 0, 60)
        reader.find_window()
        folder = self.other_folder(reader)
        self.assertTrue(os.path.isfile(os.path.join(folder, "orrindex.css")))

        mark = reader.mark()
        reader.key("ctrl+i")
        self.wait_loaded(reader, folder, "2670.htm", mark)
        self.assertIn("Zeta subjects", self.read(folder, "2670.htm"))
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-command-line.png"))
        self.assertEqual(self.ground(reader), OTHER_GROUND, "the other database's page is on screen")
        # The database beside the program was not opened: its page folder got nothing.
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "2670.htm")))

    def test_a_file_that_is_no_database_is_named_and_the_one_beside_the_program_opens(self):
        def write_notes(reader):
            with open(os.path.join(reader.cwd, "notes.orx"), "w") as f:
                f.write("just some notes")
        reader = self.reader(write_notes, ["notes.orx"])
        box = reader.find_window("Error", timeout=60)
        reader.wait_line(r'^error Cannot open the database ".*/elsewhere/notes\.orx": it is too short to be a '
                         r'database \(15 bytes\)\.$')
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-not-a-database.png"))
        self.display.xdotool("windowactivate", "--sync", box)
        reader.key("Return")
        reader.wait_shown("help.html", timeout=60)
        self.assertIsNone(reader.process.poll(), "the reader goes on with its own database")


class Switching(LibraryCase):
    def test_ctrl_o_the_library_page_and_back_across_databases(self):
        reader = self.start_with()
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        beside = reader.page_folder

        mark = reader.mark()
        reader.key("ctrl+i")
        reader.wait_shown("2670.htm", mark)
        self.assertEqual(self.ground(reader), (255, 255, 255))

        mark = reader.mark()
        self.open_by_dialog(reader, os.path.join(reader.cwd, "other.orx"))
        other = self.other_opened(reader, mark)
        self.assertTrue(os.path.exists(os.path.join(beside, "orrindex.css")), "the first folder is left alone")

        # The library: both databases, the open one first and marked, the other a link.
        mark = reader.mark()
        reader.key("ctrl+shift+o")
        self.wait_loaded(reader, other, "library.htm", mark)
        page = self.read(other, "library.htm")
        self.assertRegex(page, re.compile(r"<b>other</b> \(open now\).*>Orrindex</a>", re.S))
        self.assertIn("2671 articles", page)
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-page.png"))
        text = self.display.read_text(*self.page_area(reader))
        self.assertIn("Library", text)

        # Tab reaches the first link, the database beside the program; Return opens it.
        mark = reader.mark()
        reader.key("Tab", "Return")
        self.wait_loaded(reader, beside, "help.html", mark)

        # Back: the library, then the other database's subjects (its database opens again), its help
        # page, then the first database's subjects.
        mark = reader.mark()
        reader.key("alt+Left")
        self.wait_loaded(reader, other, "library.htm", mark)
        mark = reader.mark()
        reader.key("alt+Left")
        self.wait_loaded(reader, other, "2670.htm", mark)
        time.sleep(0.3)
        self.assertEqual(self.ground(reader), OTHER_GROUND)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-back-across.png"))
        mark = reader.mark()
        reader.key("alt+Left")
        self.wait_loaded(reader, other, "help.html", mark)
        mark = reader.mark()
        reader.key("alt+Left")
        self.wait_loaded(reader, beside, "2670.htm", mark)
        self.assertIn("Subjects Index", self.read(beside, "2670.htm"))
        time.sleep(0.3)
        self.assertEqual(self.ground(reader), (255, 255, 255))
        # And Forward again.
        mark = reader.mark()
        reader.key("alt+Right")
        self.wait_loaded(reader, other, "help.html", mark)
        self.assertFalse(any(line.startswith("error") for line in reader.lines), reader.lines)


class Dropping(LibraryCase):
    def drag_from_source(self, reader, path, x, y):
        """Drags `path` from a window that offers it as a file manager does (XDND, text/uri-list)
        and drops it at screen point (x, y)."""
        source = subprocess.Popen([os.path.join(os.path.dirname(fx.WRITER), "gui_drag_source"), path],
                                  env=self.display.env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.stdout.close)
        self.addCleanup(source.wait, 10)
        self.addCleanup(lambda: source.poll() is None and source.kill())
        said = []
        threading.Thread(target=lambda: said.extend(line.strip() for line in source.stdout), daemon=True).start()
        poll(lambda: "ready" in said, 30, "the drag source's window")
        window = self.display.xdotool("search", "--sync", "--name", "^Drag source$").split()[0]
        self.display.xdotool("windowactivate", "--sync", window)
        left, top, width, height = self.display.viewable_rect(window)
        sx, sy = left + width // 2, top + height // 2
        self.display.move_pointer(sx, sy)
        time.sleep(0.2)
        self.display.xdotool("mousedown", 1)
        # Past the drag threshold in small steps, then over to the drop point, lingering there so
        # that the target answers the motion before the release.
        for step in range(1, 21):
            self.display.move_pointer(sx + (x - sx) * step // 20, sy + (y - sy) * step // 20)
            time.sleep(0.05)
        time.sleep(0.5)
        self.display.move_pointer(x + 1, y + 1)
        time.sleep(0.5)
        self.display.xdotool("mouseup", 1)
        poll(lambda: "ended" in said, 10, "the drag to end (the drag source said %r)" % said)
        return said

    def test_a_dropped_database_opens_and_its_bookmarks_page_leads_to_the_library(self):
        reader = self.start_with()
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        left, top, width, height = reader.geometry()
        mark = reader.mark()
        self.drag_from_source(reader, os.path.join(reader.cwd, "other.orx"), left + width // 2, top + height // 2)
        other = self.other_opened(reader, mark, "library-dropped.png")
        # The drop reached the window, not the page: the engine never navigated to the file.
        self.assertFalse([line for line in reader.lines if "other.orx" in line], reader.lines)

        # The bookmarks page leads to the library: Tab reaches its link, Return follows it.
        mark = reader.mark()
        reader.key("ctrl+b")
        self.wait_loaded(reader, other, "bookmarks.htm", mark)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-bookmarks-link.png"))
        mark = reader.mark()
        reader.key("Tab", "Return")
        self.wait_loaded(reader, other, "library.htm", mark)
        self.assertIn("(open now)", self.read(other, "library.htm"))
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-from-bookmarks.png"))
        self.assertIn("Library", self.display.read_text(*self.page_area(reader)))


def dict_number(value):
    """dictd's base64 digits, most significant first."""
    digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    out = ""
    while True:
        out = digits[value % 64] + out
        value //= 64
        if value == 0:
            return out


def write_dictd(folder, name, entries):
    """A dictd pair, NAME.index and NAME.dict, of (headword, definition) entries."""
    data, index = b"", ""
    for headword, text in entries:
        body = text.encode("utf-8")
        index += "%s\t%s\t%s\n" % (headword, dict_number(len(data)), dict_number(len(body)))
        data += body
    with open(os.path.join(folder, name + ".dict"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, name + ".index"), "w", encoding="utf-8") as f:
        f.write(index)


def write_zim(folder, name):
    """A two-page ZIM made by Debian's ZIM writer from a folder of HTML."""
    source = os.path.join(folder, name + "-pages")
    os.makedirs(source)
    pages = {
        "index.html": "<html><head><title>Tiny home</title></head><body><h1>Tiny home</h1>"
                      "<p>See <a href=\"apple.html\">the apple</a>.</p></body></html>",
        "apple.html": "<html><head><title>Apple</title><script>document.title='x'</script></head><body>"
                      "<p>An apple a day, from the tiny ZIM.</p><p>Back <a href=\"index.html\">home</a>.</p>"
                      "</body></html>",
    }
    for page, text in pages.items():
        with open(os.path.join(source, page), "w", encoding="utf-8") as f:
            f.write(text)
    subprocess.run(["convert", "-size", "48x48", "xc:red", os.path.join(source, "icon.png")], check=True)
    writer = shutil.which("zimwriterfs")
    if not writer:
        raise AssertionError("zimwriterfs (Debian's zim-tools) is needed to write the test's ZIM")
    subprocess.run([writer, "--welcome=index.html", "--illustration=icon.png", "--language=eng", "--title=Tiny",
                    "--description=Test", "--creator=Tests", "--publisher=Tests", "--name=tiny", "--withoutFTIndex",
                    source, os.path.join(folder, name + ".zim")], check=True, stdout=subprocess.DEVNULL)


class Imported(LibraryCase):
    def open_title(self, reader, title, folder_pattern):
        """Types `title` into the find box and presses Return; returns the article's page file."""
        mark = self.type_in_find_box(reader, title)
        time.sleep(0.3)
        mark = reader.mark()
        reader.key("Return")
        found = reader.wait_line(r"^\[\d+\] loaded file://(" + folder_pattern + r"/[0-9]+\.htm)$", mark, 30)
        return found.group(1)

    def test_a_zim_and_a_dictd_dictionary_imported_by_orx_read_in_the_window(self):
        orx = os.path.join(os.path.dirname(fx.EXE), "..", "..", "tools", "orx")

        def prepare(reader):
            write_zim(reader.cwd, "tiny")
            write_dictd(reader.cwd, "beasts", [
                ("00-database-short", "00-database-short\n     Beasts\n"),
                ("zebra", "zebra\n\n   A striped animal drinking at the {water hole}.\n\n"),
                ("water hole", "water hole\n\n   Where a {zebra} drinks.\n\n"),
            ])
            for source, out in (("tiny.zim", "tiny.orx"), ("beasts.index", "beasts.orx")):
                subprocess.run([orx, "import", os.path.join(reader.cwd, source), os.path.join(reader.cwd, out)],
                               check=True, stdout=subprocess.DEVNULL)

        reader = self.reader(prepare, ["tiny.orx"])
        pages = re.escape(self.pages_of_others(reader)) + r"/[0-9a-f]+-[0-9a-f]+"
        reader.wait_line(r"\] loaded file://" + pages + r"/help\.html$", 0, 60)
        reader.find_window()

        # The ZIM's article by its title: its text, no script, its link back home.
        page = self.open_title(reader, "Apple", pages)
        text = self.read(os.path.dirname(page), os.path.basename(page))
        self.assertIn("An apple a day, from the tiny ZIM.", text)
        self.assertNotIn("<script", text)
        self.assertRegex(text, r'<a href="[0-9]+\.htm">home</a>')
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-imported-zim.png"))
        self.assertIn("apple a day", self.display.read_text(*self.page_area(reader)))

        # The dictionary, opened with Ctrl+O: a headword's article and its cross-reference.
        mark = reader.mark()
        self.open_by_dialog(reader, os.path.join(reader.cwd, "beasts.orx"))
        reader.wait_line(r"\] loaded file://" + pages + r"/help\.html$", mark, 30)
        page = self.open_title(reader, "zebra", pages)
        text = self.read(os.path.dirname(page), os.path.basename(page))
        self.assertIn("A striped animal drinking at the", text)
        self.assertRegex(text, r'<a href="[0-9]+\.htm">water hole</a>')
        time.sleep(0.5)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "library-imported-dictd.png"))
        self.assertIn("striped animal", self.display.read_text(*self.page_area(reader)))
        self.assertFalse(any(line.startswith("error") for line in reader.lines), reader.lines)


if __name__ == "__main__":
    fx.main()
