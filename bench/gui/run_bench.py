"""The reader's GUI figures under Xvfb, against the bare wxWebView program in the same run.

Usage: run_bench.py <vellumar> <fixture writer> <bench_bare_webview> [runs]
Prints medians (ms) and ratios: start-up to the help page loaded, a link click to the article
loaded, Back to that article (against the reader's own link click), and the reader's resident
memory after ten articles.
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
from harness import Display, Reader, process_tree  # noqa: E402


def bare(display, first, second=None):
    """Runs the bare program; returns (start time, its trace lines)."""
    args = [BARE, first] + ([second] if second else [])
    started = time.monotonic()
    result = subprocess.run(args, env=display.env, capture_output=True, text=True, timeout=60)
    return started, result.stderr.splitlines()


def stamp(lines, kind, url_end):
    for line in lines:
        match = re.match(r"^\[(\d+)\] %s (\S+)$" % kind, line)
        if match and match.group(2).endswith(url_end):
            return int(match.group(1))
    raise AssertionError("no %s of %s in %r" % (kind, url_end, lines))


def resident_kib(pid):
    """Resident memory of `pid`, and of it with its descendants (WebKit's web and network processes)."""
    def rss(p):
        with open("/proc/%d/status" % p) as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    own, total = rss(pid), 0
    for p in process_tree(pid):
        try:
            total += rss(p)
        except (OSError, AttributeError):
            pass
    return own, total


def main():
    global BARE
    exe, writer, BARE = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    display = Display()
    work = tempfile.mkdtemp(prefix="vellumar-bench-")
    startup_reader, startup_bare, link_reader, link_bare, back_reader, memory = [], [], [], [], [], None
    try:
        for run in range(runs):
            reader = Reader(display, exe, writer)
            try:
                loaded = reader.wait_shown("help.html", timeout=60)
                startup_reader.append(loaded - reader.started * 1000)
                reader.find_window()
                mark = reader.mark()
                reader.click_button(0)  # Subjects Index: 2670.htm, which links to 3.htm
                reader.wait_shown("2670.htm", mark)
                time.sleep(0.3)
                mark = reader.mark()
                reader.key("Tab", "Return")
                end = reader.wait_shown("3.htm", mark)
                begin = int(reader.wait_line(r"^\[(\d+)\] navigating .*/3\.htm$", mark).group(1))
                link_reader.append(end - begin)
                # Back to the same article from another page: Alt+Left to the article loaded.
                mark = reader.mark()
                reader.click_button(1)
                reader.wait_shown("2537.htm", mark)
                time.sleep(0.3)
                mark = reader.mark()
                reader.key("alt+Left")
                end = reader.wait_shown("3.htm", mark)
                begin = int(reader.wait_line(r"^\[(\d+)\] back$", mark).group(1))
                back_reader.append(end - begin)
                # Copies of the reader's own pages for the bare program.
                for name in ("help.html", "orrindex.css", "3.htm"):
                    shutil.copy2(os.path.join(reader.page_folder, name), os.path.join(work, name))
                if run == 0:
                    for i in range(10):  # ten articles: indexes, and the links they lead to
                        mark = reader.mark()
                        reader.click_button(i % 2)
                        reader.wait_shown("2670.htm" if i % 2 == 0 else "2537.htm", mark)
                    memory = resident_kib(reader.process.pid)
            finally:
                reader.close()
            started, lines = bare(display, os.path.join(work, "help.html"))
            startup_bare.append(stamp(lines, "loaded", "/help.html") - started * 1000)
            _, lines = bare(display, os.path.join(work, "help.html"), os.path.join(work, "3.htm"))
            link_bare.append(stamp(lines, "loaded", "/3.htm") - stamp(lines, "navigating", "/3.htm"))
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)

    def report(name, mine, yardstick, against="bare"):
        a, b = statistics.median(mine), statistics.median(yardstick)
        print("%-32s reader %7.1f ms   %s %7.1f ms   ratio %.2f" % (name, a, against, b, a / b if b else float("nan")))
    print("runs: %d (medians)" % runs)
    report("start-up to help page loaded", startup_reader, startup_bare)
    report("link click to article loaded", link_reader, link_bare)
    # Back replays the article through the same road as the link; the link click is its yardstick.
    report("Back to that article loaded", back_reader, link_reader, against="link")
    print("resident memory after ten articles: reader process %d KiB, with WebKit processes %d KiB" % memory)


if __name__ == "__main__":
    main()
