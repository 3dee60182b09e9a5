"""The reader beside a peer, Debian's goldendict reading Debian's dict-foldoc (the dictionary the
sample is made from), under one Xvfb with metacity, runs interleaved.

Usage: peer_bench.py <vellumar> <Orrindex.orx> [runs]
Needs the packages goldendict and dict-foldoc (a benchmark's peer only, never a dependency).

For each program, from the start of its process:
- window: the first change of the screen where the page area will be (the window is drawn);
- first page complete: from when on the page area (the window's client area without its bars)
  stays as it is at the end of the watch, read off the screen's pixels every few milliseconds;
- resident memory after ten articles looked up by title (the same ten titles in both), of the
  program's process and all its descendants, three ways: VmRSS summed (a page shared by several of
  them counted in each, as adding up `ps` does), Pss summed (a shared page divided among all the
  machine's processes that map it) and the distinct physical pages they hold together (each page
  once; reading the page map needs root).
Both programs start warm: the first run of each (which builds the peer's dictionary index and the
reader's full-text index) is not counted.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "gui"))
from harness import Display, Reader, Screen, process_tree  # noqa: E402

WATCH_SECONDS = 6.0
TITLES = ("algorithm", "compiler", "Lisp", "Unix", "kernel", "byte", "Emacs", "Ethernet", "Fortran", "Pascal")


def watch(screen, started, seconds, area):
    """The rows of the page area hashed every few milliseconds for `seconds` after `started`; only
    that rectangle is read and the watcher sleeps between reads, so that it takes little of the
    processor time the programs it watches need (a busy loop over the whole screen slowed the reader's
    start by a quarter)."""
    shots = []
    while time.monotonic() - started < seconds:
        rows = screen.rows(area)
        shots.append(((time.monotonic() - started) * 1000, rows))
        time.sleep(0.004)
    return shots


def client_rect(display, name_pattern):
    out = display.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern]).split()
    if not out:
        raise AssertionError("no window named %r" % name_pattern)
    values = dict(line.split("=", 1) for line in display.xdotool("getwindowgeometry", "--shell", out[0]).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def timings(shots):
    """(window, page complete) in ms: the first shot of the page area unlike the empty screen (the
    window covers it), and the first shot from which on it stays as it is in the last shot."""
    empty = shots[0][1]
    window = next((t for t, rows in shots if rows != empty), float("nan"))
    final = shots[-1][1]
    complete = shots[-1][0]
    for t, rows in reversed(shots):
        if rows != final:
            break
        complete = t
    return window, complete


def resident_frames(pid):
    """The physical frames of the pages `pid` has resident (needs root: others read frame 0)."""
    frames = set()
    with open("/proc/%d/smaps" % pid) as smaps, open("/proc/%d/pagemap" % pid, "rb") as pagemap:
        start = end = None
        for line in smaps:
            match = re.match(r"^([0-9a-f]+)-([0-9a-f]+) ", line)
            if match:
                start, end = int(match.group(1), 16), int(match.group(2), 16)
                continue
            match = re.match(r"^Rss:\s+(\d+)", line)
            if not match or match.group(1) == "0" or start >= 1 << 47:
                continue
            pagemap.seek(start // 4096 * 8)
            entries = pagemap.read((end - start) // 4096 * 8)
            for i in range(0, len(entries), 8):
                entry = int.from_bytes(entries[i:i + 8], "little")
                if entry >> 63:  # present in memory
                    frames.add(entry & ((1 << 55) - 1))
    return frames


def memory_kib(pid):
    """(VmRSS, Pss, together) in KiB over `pid` and its descendants: VmRSS summed (a page shared by
    two of them counted twice, as `ps` does), Pss summed (a shared page divided among all the
    processes of the machine that map it), and the distinct physical pages of them all (each page
    once: what the processes together hold)."""
    rss = pss = 0
    frames = set()
    for p in process_tree(pid):
        try:
            with open("/proc/%d/status" % p) as f:
                rss += int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
            with open("/proc/%d/smaps_rollup" % p) as f:
                pss += int(re.search(r"^Pss:\s+(\d+)", f.read(), re.M).group(1))
            frames |= resident_frames(p)
        except (OSError, AttributeError):
            pass
    return rss, pss, len(frames) * 4


class Peer:
    """goldendict with a home of its own: dict-foldoc found in /usr/share/dictd, its online sources
    (a Wikipedia lookup is on by default) switched off."""

    def __init__(self, display, home):
        self.display, self.home = display, home
        self.process = None

    def start(self):
        env = dict(self.display.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"))
        started = time.monotonic()
        self.process = subprocess.Popen(["goldendict"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        return started

    def offline(self):
        config = os.path.join(self.home, ".config", "goldendict", "config")
        with open(config) as f:
            text = f.read()
        text = re.sub(r'(<(?:mediawiki|website|program|dictserver)\b[^>]*\benabled=")1"', r'\g<1>0"', text)
        with open(config, "w") as f:
            f.write(text)

    def look_up(self, title):
        self.display.xdotool("key", "--delay", 60, "ctrl+l")
        self.display.xdotool("type", "--delay", 40, title)
        self.display.xdotool("key", "Return")
        time.sleep(1.5)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_peer(display, screen, peer, area, measure_memory):
    """One start of the peer; `area` is its page area on screen, None to find it (the warm-up)."""
    started = peer.start()
    try:
        if area is None:
            time.sleep(WATCH_SECONDS)
            left, top, width, height = client_rect(display, "GoldenDict")
            # Below the menu, the tool bar (whose word field has a blinking caret) and the tabs; above
            # the corner where a status line comes and goes.
            return (left, top + 100, width, height - 140)
        shots = watch(screen, started, WATCH_SECONDS, area)
        window, complete = timings(shots)
        memory = None
        if measure_memory:
            for title in TITLES:
                peer.look_up(title)
            time.sleep(2)
            memory = memory_kib(peer.process.pid)
        return window, complete, memory
    finally:
        peer.stop()


def run_reader(display, screen, exe, database, cache, area, measure_memory, env=None):
    """One start of the reader; `area` is its page area on screen, None to find it (the warm-up);
    `env` adds to its environment."""
    # The same modification time in every run: the full-text index is the one the warm-up built.
    reader = Reader(display, exe, prepare=lambda r: shutil.copy2(database, os.path.join(r.folder, "Orrindex.orx")),
                    env=dict(env or {}, XDG_CACHE_HOME=cache))
    try:
        if area is None:
            reader.wait_line(r"^\[\d+\] fulltext ready", timeout=300)
            reader.find_window()
            left, top, width, height = reader.geometry()
            # Below the top panel (30 pixels with the frame), above the bottom panel, left of the
            # scroll bar (an overlay that fades out for seconds after a page appears).
            return (left + 4, top + 30, width - 8 - 16, height - 30 - 16)
        shots = watch(screen, reader.started, WATCH_SECONDS, area)
        loaded = reader.wait_shown("help.html") - reader.started * 1000
        window, complete = timings(shots)
        memory = None
        if measure_memory:
            for title in TITLES:
                mark = reader.mark()
                reader.key("ctrl+l")
                reader.wait_line(r"^find open$", mark)
                reader.type(title)
                time.sleep(1.0)
                reader.key("Down", "Return")
                reader.wait_line(r"^\[\d+\] laid out file://.*/\d+\.htm$", mark)
                time.sleep(0.5)
            time.sleep(2)
            memory = memory_kib(reader.process.pid)
        return window, complete, loaded, memory
    finally:
        reader.close()


def main():
    exe, database = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    if shutil.which("goldendict") is None or not os.path.exists("/usr/share/dictd/foldoc.index"):
        sys.exit("peer_bench: needs goldendict and dict-foldoc (apt-get install goldendict dict-foldoc)")
    display = Display()
    screen = Screen(display)
    work = tempfile.mkdtemp(prefix="vellumar-peer-")
    cache = os.path.join(work, "reader-cache")
    peer = Peer(display, os.path.join(work, "peer-home"))
    mine = {"window": [], "complete": [], "loaded": []}
    theirs = {"window": [], "complete": []}
    try:
        # Warm-up: the peer writes its configuration (then made offline) and builds its index; the
        # reader builds its full-text index.
        peer.start()
        time.sleep(8)
        peer.stop()
        peer.offline()
        peer_area = run_peer(display, screen, peer, None, False)
        reader_area = run_reader(display, screen, exe, database, cache, None, False)
        memory_mine = memory_theirs = None
        for run in range(runs):
            last = run == runs - 1
            window, complete, loaded, memory = run_reader(display, screen, exe, database, cache, reader_area, last)
            mine["window"].append(window)
            mine["complete"].append(complete)
            mine["loaded"].append(loaded)
            memory_mine = memory or memory_mine
            window, complete, memory = run_peer(display, screen, peer, peer_area, last)
            theirs["window"].append(window)
            theirs["complete"].append(complete)
            memory_theirs = memory or memory_theirs
            print("run %d: reader window %.0f complete %.0f (loaded %.0f); peer window %.0f complete %.0f ms"
                  % (run + 1, mine["window"][-1], mine["complete"][-1], mine["loaded"][-1], theirs["window"][-1],
                     theirs["complete"][-1]), flush=True)
    finally:
        screen.close()
        display.close()
        shutil.rmtree(work, ignore_errors=True)

    def report(name, a, b):
        a, b = statistics.median(a), statistics.median(b)
        print("%-30s reader %7.1f ms   peer %7.1f ms   ratio %.2f" % (name, a, b, a / b))
    print("runs: %d (medians)" % runs)
    report("start to window", mine["window"], theirs["window"])
    report("start to first page complete", mine["complete"], theirs["complete"])
    print("reader's help page loaded (trace): %.1f ms" % statistics.median(mine["loaded"]))
    print("after ten articles, KiB:")
    for index, name in enumerate(("VmRSS summed", "Pss summed", "distinct pages")):
        print("  %-15s reader %7d   peer %7d   ratio %.2f" % (name, memory_mine[index], memory_theirs[index],
                                                              memory_mine[index] / memory_theirs[index]))


if __name__ == "__main__":
    main()
