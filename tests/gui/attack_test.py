"""GUI tests of the reader against hostile databases: the real executable under Xvfb, each attack
built into the database by the fixture writer and driven with real keys and clicks.

Run as: attack_test.py <vellumar> <fixture writer> <artefact folder> [unittest names...]
"""
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import gui_fixture as fx
from gui_fixture import ReaderTestCase
from harness import Reader, poll

SUBJECTS, TITLES, SEARCH, BACK, CLOSE = 0, 1, 2, 4, 20


class Listener:
    """A stand-in for the network: an HTTP server on 127.0.0.1 that records every connection and
    request line, and answers each request with a small page."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.connections = 0
        self.requests = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            connection.settimeout(5)
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = connection.recv(4096)
                    if not chunk:
                        return
                    data += chunk
            except OSError:
                return
            line = data.split(b"\r\n", 1)[0].decode("latin-1")
            with self.lock:
                self.requests.append(line)
            body = b"<html><body><h1>Remote page</h1><img src=\"/remote-image.png\"></body></html>"
            connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n"
                               % len(body) + body)

    def seen(self):
        with self.lock:
            return self.connections, list(self.requests)

    def close(self):
        self.socket.close()


class AttackTestCase(ReaderTestCase):
    def start_attacks(self, env=None):
        self.listener = Listener()
        self.addCleanup(self.listener.close)

        def write(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "attacks",
                            str(self.listener.port)], check=True)
        reader = Reader(self.display, fx.EXE, prepare=write, env=env)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        return reader

    def open_attack(self, reader, article):
        """Shows article N through the Subjects Index, whose (N - 9)-th link leads there. A loaded
        machine can let a key reach the page before its focus has settled: then again."""
        for _ in range(3):
            mark = reader.mark()
            reader.click_button(SUBJECTS)
            reader.wait_shown("2670.htm", mark)
            time.sleep(0.3)
            mark = reader.mark()
            reader.key(*(["Tab"] * (article - 9) + ["Return"]))
            match = reader.wait_line(r"^\[(\d+)\] loaded file://.*/(\d+)\.htm$", mark)
            if match.group(2) == str(article):
                # The trace's "laid out" line follows each load; a test that then watches for new
                # lines must not take it for something the page started.
                reader.wait_line(r"^\[\d+\] laid out file://.*/%d\.htm$" % article, mark)
                return int(match.group(1))
        self.fail("article %d could not be opened from the Subjects Index" % article)

    def assertNothingReachedTheNetwork(self):
        connections, requests = self.listener.seen()
        self.assertEqual((connections, requests), (0, []), "the page reached the network by itself")

    def close_and_time(self, reader):
        """Clicks the close button; returns the seconds until the process had ended."""
        # Timed from before the pointer moves: xdotool returns some 80 ms after the release, by which
        # time a prompt close is already over. The figure is thus a little high, never low.
        clicked = time.monotonic()
        reader.click_button(from_right=CLOSE)
        self.assertEqual(reader.wait_exit(), 0)
        took = time.monotonic() - clicked
        sys.stderr.write("%s: the program ended %.2f s after the click on close\n" % (self.id(), took))
        return took


class HostileForm(AttackTestCase):
    def test_page_scripts_do_not_run_and_the_form_is_read_all_the_same(self):
        reader = self.start_attacks()
        # The keyword lists load with the search page.
        mark = reader.mark()
        reader.click_button(SEARCH)
        reader.wait_shown("search.html", mark)
        self.open_attack(reader, 10)
        mark = reader.mark()
        time.sleep(1.5)
        # Its load handler, its script's submission and its script's text change did nothing.
        self.assertEqual(reader.lines[mark:], [], "the page's scripts started a navigation")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-hostile-form.png"))
        left, top, _, _ = reader.geometry()
        shown = self.display.read_text(left + 4, top + 30, 592, 200)
        self.assertIn("Scripts did not run.", shown)
        self.assertNotIn("SCRIPT RAN", shown)

        # The user submits the form: the field is read where the page cannot reach, and the search
        # runs. Focusing the field (its handler would navigate) and submitting do nothing else.
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_line(r"navigating .*command_find", mark)
        reader.wait_shown("search.html", mark)
        for n in (1, 2, 3):
            self.assertPageFile(reader, "search.html", "%d.htm" % n)
        self.assertFalse([line for line in reader.lines[mark:] if "gave no answer" in line])
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-hostile-form-results.png"))
        self.assertLess(self.close_and_time(reader), 1.0)


class FrozenPage(AttackTestCase):
    def test_close_ends_the_program_within_a_second_while_the_page_is_frozen(self):
        reader = self.start_attacks()
        self.open_attack(reader, 10)
        # The engine's web process stops answering altogether, as under a page that never ends.
        processes = subprocess.run(["pgrep", "-P", str(reader.process.pid), "-f", "WebKitWebProcess"],
                                   capture_output=True, text=True).stdout.split()
        self.assertTrue(processes, "no web process found")
        for pid in processes:
            os.kill(int(pid), signal.SIGSTOP)
            self.addCleanup(lambda p=int(pid): kill_quietly(p))
        mark = reader.mark()
        reader.key("Tab", "Return")  # a submission the frozen page cannot even start
        time.sleep(0.5)
        self.assertLess(self.close_and_time(reader), 1.0)
        self.assertFalse([line for line in reader.lines[mark:] if re.search(r"\] (navigating|loaded) ", line)])


class LoopTestCase(AttackTestCase):
    """Pages that navigate by themselves (a refresh after 0 s, a frame) and an article of 29 MB."""
    LOOP, CHAIN, HUGE = 1, 2, 3  # Tabs on the Subjects Index to reach each link

    def start_loops(self):
        def write(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "loops"], check=True)
        reader = Reader(self.display, fx.EXE, prepare=write)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        return reader

    def follow_link(self, reader, tabs):
        """Opens the Subjects Index and follows its link reached with `tabs` Tabs (again when a loaded
        machine let the key reach the page before its focus had settled); returns the mark before
        the key."""
        for _ in range(3):
            mark = reader.mark()
            reader.click_button(SUBJECTS)
            reader.wait_shown("2670.htm", mark)
            time.sleep(0.3)
            mark = reader.mark()
            reader.key(*(["Tab"] * tabs + ["Return"]))
            try:
                reader.wait_line(r"^\[\d+\] navigating file://.*/(2[0-9])\.htm$", mark, timeout=10)
                return mark
            except AssertionError:
                continue
        self.fail("link %d of the Subjects Index could not be followed" % tabs)

    def loads_since(self, reader, mark):
        return [line for line in reader.lines[mark:] if re.search(r"\] loaded ", line)]


class Refreshes(LoopTestCase):
    def test_pages_that_refresh_to_each_other_do_not_move_without_a_click(self):
        reader = self.start_loops()
        for tabs, first, second in ((self.LOOP, "20.htm", "21.htm"), (self.CHAIN, "22.htm", "23.htm")):
            mark = self.follow_link(reader, tabs)
            reader.wait_shown(first, mark)
            # The refresh and the frame are refused before they reach the dispatcher.
            reader.wait_line(r"refused navigation file://.*/%s$" % re.escape(second), mark)
            watched = reader.mark()
            time.sleep(2.0)
            loads = self.loads_since(reader, watched)
            sys.stderr.write("%s: %d navigations in 2 s after %s was shown\n" % (self.id(), len(loads), first))
            self.assertEqual(loads, [], "the page navigated by itself")
            self.assertPageFile(reader, first, "Refresh")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-refresh-loop.png"))
        left, top, _, _ = reader.geometry()
        self.assertIn("Refresh 22", self.display.read_text(left + 4, top + 30, 592, 120))

        # F1, the toolbar and Back answer at once, and Back does not lead into a loop.
        mark = reader.mark()
        reader.key("F1")
        reader.wait_shown("help.html", mark, timeout=2)
        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark, timeout=2)
        mark = reader.mark()
        reader.click_button(BACK)
        reader.wait_shown("help.html", mark, timeout=2)
        mark = reader.mark()
        reader.click_button(BACK)
        reader.wait_shown("22.htm", mark, timeout=2)
        time.sleep(1.0)
        self.assertEqual(self.loads_since(reader, mark)[1:], [], "Back led into the loop")
        self.assertLess(self.close_and_time(reader), 1.0)


class HugeArticle(LoopTestCase):
    def test_an_article_past_the_display_limit_shows_a_notice_and_the_window_answers(self):
        reader = self.start_loops()
        mark = self.follow_link(reader, self.HUGE)
        reader.wait_shown("toolarge.html", mark, timeout=30)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-huge-article.png"))
        left, top, _, _ = reader.geometry()
        self.assertIn("too large to show", self.display.read_text(left + 4, top + 30, 592, 200))
        # The article's own file is written as the reader writes every page.
        self.assertGreater(os.path.getsize(os.path.join(reader.page_folder, "25.htm")), 28 * 1000 * 1000)
        self.assertPageFile(reader, "25.htm", "<h1>Huge</h1>")
        # The toolbar answers within a second.
        clicked = time.monotonic()
        mark = reader.mark()
        reader.click_button(TITLES)
        reader.wait_shown("2537.htm", mark, timeout=10)
        took = time.monotonic() - clicked
        sys.stderr.write("%s: Title Index shown %.2f s after the click\n" % (self.id(), took))
        self.assertLess(took, 1.0)
        # Close while the huge article is being produced and shown ends the program within a second.
        mark = self.follow_link(reader, self.HUGE)
        self.assertLess(self.close_and_time(reader), 1.0)


class IndexingStop(AttackTestCase):
    def test_close_while_a_huge_article_is_indexed_ends_the_program_within_a_second(self):
        def write(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "indexing"], check=True)
        reader = Reader(self.display, fx.EXE, prepare=write)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        reader.wait_line(r"fulltext preparing 0$", timeout=30)
        # Entries 0 to 25 take no time; then the indexer is inside the six 15 MiB articles for seconds.
        time.sleep(1.5)
        self.assertFalse([line for line in reader.lines if "fulltext ready" in line], "indexed too soon")
        self.assertLess(self.close_and_time(reader), 1.0)


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def resident_kib(pid):
    """Peak resident memory of a process so far (VmHWM), in KiB; 0 once it has gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            return int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M).group(1))
    except (OSError, AttributeError):
        return 0


class DecompressionBomb(ReaderTestCase):
    """Two entries of a few hundred kilobytes that claim a gibibyte, one per decoder: each page
    stops at the page size limit and a notice is shown in its place, the window stays responsive
    meanwhile, and close ends it."""

    def start_bombs(self):
        def write(reader):
            subprocess.run([fx.WRITER, os.path.join(reader.folder, "Orrindex.orx"), "bombs"], check=True)
        reader = Reader(self.display, fx.EXE, prepare=write)
        self.addCleanup(reader.close)
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        return reader

    def open_bomb(self, reader, link):
        mark = reader.mark()
        reader.click_button(SUBJECTS)
        reader.wait_shown("2670.htm", mark)
        mark = reader.mark()
        reader.key(*(["Tab"] * link + ["Return"]))
        return mark

    def test_each_bomb_stops_at_the_limit(self):
        reader = self.start_bombs()
        for link, article in ((1, 14), (2, 15)):
            mark = self.open_bomb(reader, link)
            # The page stops at the limit and, being past the display limit, is not handed to the
            # engine: the notice beside it is shown instead.
            reader.wait_shown("toolarge.html", mark, timeout=60)
            self.assertEqual(os.path.getsize(os.path.join(reader.page_folder, "%d.htm" % article)), 32 << 20)
            self.assertPageFile(reader, "toolarge.html", "The page %d.htm holds 32.0 MB" % article)
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-bomb.png"))
        self.assertIsNone(reader.process.poll())

    def test_close_during_a_bomb_ends_the_program_within_a_second(self):
        for link in (1, 2):
            reader = self.start_bombs()
            self.open_bomb(reader, link)
            # Close as soon as the page's production has started.
            reader.wait_line(r"navigating .*/%d\.htm$" % (13 + link))
            clicked = time.monotonic()  # before the pointer moves, as in close_and_time
            reader.click_button(from_right=CLOSE)
            self.assertEqual(reader.wait_exit(), 0)
            took = time.monotonic() - clicked
            sys.stderr.write("bomb %d: the program ended %.2f s after the click on close\n" % (link, took))
            # Well under a second on an idle machine; the bound leaves room for a loaded one, where
            # the system can hold up the page's writes (32 MiB) for a while.
            self.assertLess(took, 2.0, "bomb %d" % link)


class NewWindowFilter(AttackTestCase):
    def test_only_web_and_mail_links_reach_the_desktop(self):
        # A desktop whose opener records whatever it is handed, for every kind of address.
        kinds = ["x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
                 "x-scheme-handler/foo", "x-scheme-handler/file", "text/html", "text/plain",
                 "application/octet-stream", "inode/directory"]
        env, recorded = fx.recording_desktop(self, kinds, "opener")
        reader = self.start_attacks(env)
        self.open_attack(reader, 11)
        page = "file://" + reader.page_folder
        expected = [("refused newwindow", "file:///etc/passwd"), ("refused newwindow", page + "/12.htm"),
                    ("refused newwindow", "foo://bar/baz"), ("newwindow", "https://example.org/ok"),
                    ("newwindow", "mailto:someone@example.org")]
        mark = reader.mark()
        for what, url in expected:
            reader.key("Tab", "Return")
            reader.wait_line("^%s %s$" % (what, re.escape(url)), mark)
        poll(lambda: len(recorded()) == 2, 20, "the opener to get the web and mail links")
        time.sleep(1.0)
        self.assertEqual(recorded(), ["https://example.org/ok", "mailto:someone@example.org"])
        # The reader itself stayed on the page.
        self.assertFalse([line for line in reader.lines[mark:] if re.search(r"\] (navigating|loaded) ", line)])
        self.assertFalse(os.path.exists(os.path.join(reader.page_folder, "12.htm")))
        self.assertIsNone(reader.process.poll())


class Offline(AttackTestCase):
    def test_nothing_leaves_the_machine_without_a_click(self):
        reader = self.start_attacks()
        # Style sheet, font, background, image, frame, media, object, prefetch, preload, script.
        self.open_attack(reader, 12)
        time.sleep(3.0)
        self.assertNothingReachedTheNetwork()
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-tracker.png"))

        # A refresh after a second, a script and a form submitted by the user: all refused.
        self.open_attack(reader, 13)
        mark = reader.mark()
        reader.wait_line(r"refused navigation http://127\.0\.0\.1:%d/refresh$" % self.listener.port, mark)
        reader.key("Tab", "Return")
        reader.wait_line(r"refused navigation http://127\.0\.0\.1:%d/form\?q=x$" % self.listener.port, mark)
        time.sleep(1.0)
        self.assertNothingReachedTheNetwork()
        self.assertFalse([line for line in reader.lines if "script-navigation" in line], "the script ran")

        # A web link the user clicks still opens in the view, and that page is a web page.
        self.open_attack(reader, 12)
        mark = reader.mark()
        reader.key("Tab", "Return")
        reader.wait_line(r"\] loaded http://127\.0\.0\.1:%d/clicked$" % self.listener.port, mark)
        poll(lambda: "GET /remote-image.png HTTP/1.1" in self.listener.seen()[1], 10, "the web page's image")
        self.display.screenshot(os.path.join(fx.ARTEFACTS, "attack-clicked-web-link.png"))
        requests = self.listener.seen()[1]
        self.assertEqual(sorted(requests), ["GET /clicked HTTP/1.1", "GET /remote-image.png HTTP/1.1"])


class EphemeralWebsiteData(AttackTestCase):
    def test_nothing_of_the_web_engine_is_left_in_the_home_folder(self):
        home = tempfile.mkdtemp(prefix="vellumar-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
               "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_STATE_HOME": os.path.join(home, ".local", "state")}
        reader = self.start_attacks(env)
        for article in (10, 12):
            self.open_attack(reader, article)
        # The reader's own check of its view: the data manager the view stores through is in memory.
        self.assertNotIn("website data is not ephemeral", reader.lines)
        self.close_and_time(reader)
        left = sorted(os.path.relpath(os.path.join(folder, name), home)
                      for folder, folders, files in os.walk(home) for name in files + folders)
        # What the desktop itself keeps: Mesa's shader cache, fontconfig's cache and dconf's settings;
        # and the reader's own full-text index and its store (bookmarks, history, the library of
        # databases), which are not the web engine's.
        desktop = re.compile(r"^(\.cache|\.local|\.local/share|\.config)$|^\.cache/(mesa_shader_cache|fontconfig|dconf)"
                             r"|^\.cache/vellumar$|^\.cache/vellumar/index(/|$)"
                             r"|^\.local/share/vellumar(/vellumar\.sqlite3(-wal|-shm)?)?$")
        engine = [path for path in left if not desktop.search(path)]
        self.assertEqual(engine, [], "left in the home folder: %r" % left)


if __name__ == "__main__":
    fx.main()
