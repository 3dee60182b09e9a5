"""The reader while it builds its full-text index, against the same reader once the index is ready.

Usage: fulltext_bench.py <vellumar> <sample Orrindex.orx> [clicks]
Starts the real reader under Xvfb on a copy of the sample with an empty cache, so it indexes at once.
While it indexes, and again once the index is ready, it follows the subject index's first link
`clicks` times (the click measured from the reader's navigating trace to its loaded trace) and
samples the reader process's resident memory. Prints the medians, their ratio and the memory.
"""
import os
import shutil
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "gui"))
from harness import Display, Reader  # noqa: E402


def own_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def is_ready(reader):
    with reader.lock:
        return any(" fulltext ready " in line for line in reader.lines)


def click_link(reader):
    """Subjects Index, then Tab and Return on its first link; returns the click's milliseconds."""
    mark = reader.mark()
    reader.click_button(0)
    reader.wait_shown("2670.htm", mark, timeout=60)
    time.sleep(0.2)
    mark = reader.mark()
    reader.key("Tab", "Return")
    begin = reader.wait_line(r"^\[(\d+)\] navigating file://.*/(\d+)\.htm$", mark, timeout=60)
    end = reader.wait_line(r"^\[(\d+)\] loaded file://.*/%s\.htm$" % begin.group(2), mark, timeout=60)
    return int(end.group(1)) - int(begin.group(1))


def main():
    exe, sample = sys.argv[1:3]
    clicks = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    display = Display()
    reader = Reader(display, exe, prepare=lambda r: shutil.copy2(sample, os.path.join(r.folder, "Orrindex.orx")))
    peak = [0]
    sampling = [True]

    def sample_memory():
        while sampling[0]:
            if not is_ready(reader):
                peak[0] = max(peak[0], own_rss_kib(reader.process.pid))
            time.sleep(0.1)
    try:
        reader.wait_shown("help.html", timeout=60)
        reader.find_window()
        reader.wait_line(r"fulltext preparing", timeout=60)
        sampler = threading.Thread(target=sample_memory, daemon=True)
        sampler.start()
        busy = []
        while not is_ready(reader) and len(busy) < clicks:
            took = click_link(reader)
            if not is_ready(reader):
                busy.append(took)
        reader.wait_line(r"fulltext ready", timeout=600)
        sampling[0] = False
        sampler.join()
        time.sleep(1.0)
        idle_rss = own_rss_kib(reader.process.pid)
        idle = [click_link(reader) for _ in range(clicks)]
    finally:
        sampling[0] = False
        reader.close()
        display.close()
    b, i = statistics.median(busy), statistics.median(idle)
    print("link click to article loaded: while indexing %.1f ms (%d clicks), idle %.1f ms (%d clicks), ratio %.2f"
          % (b, len(busy), i, len(idle), b / i))
    print("reader process resident memory: peak while indexing %d KiB, idle with the index ready %d KiB, "
          "difference %+d KiB" % (peak[0], idle_rss, peak[0] - idle_rss))


if __name__ == "__main__":
    main()
