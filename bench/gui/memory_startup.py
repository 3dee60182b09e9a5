"""The reader's start-up under Xvfb with a store of 10,000 visits and 1,000 bookmarks, against the
start-up with no store yet (a first start), in the same run, the runs interleaved.

Usage: memory_startup.py <vellumar> <fixture writer> [runs]
Prints medians (ms) from the process start to the help page loaded, and their ratio.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "gui"))
from harness import Display, Reader  # noqa: E402


def full_store(exe, folder):
    """A data folder whose store the reader itself filled, through its import."""
    now = int(time.time())
    database = {"identity": "bench", "path": "/data/Orrindex.orx", "name": "Orrindex.orx"}
    words = ["Binary", "tree", "Hash", "table", "protocol", "network", "Linked", "list"]

    def entry(n, bookmark):
        title = " ".join(words[(n * 7 + k * 3) % len(words)] for k in range(3)) + " %d" % n
        return {"database": database, "address": "%d.htm" % (n if bookmark else n % 2600),
                "title": title, "time": now - 30 * 86400 + n * 60}
    content = {"format": "vellumar-memory", "version": 1,
               "bookmarks": [entry(n, True) for n in range(1000)],
               "history": [entry(n, False) for n in range(10000)]}
    path = os.path.join(folder, "memory.json")
    with open(path, "w") as f:
        json.dump(content, f)
    data = os.path.join(folder, "full")
    subprocess.run([exe, "--import-memory", path], env=dict(os.environ, XDG_DATA_HOME=data), check=True,
                   capture_output=True)
    return data


def main():
    exe, writer = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    work = tempfile.mkdtemp(prefix="vellumar-memory-bench-")
    display = Display()
    times = {"none": [], "full": []}
    try:
        full = full_store(exe, work)
        for run in range(runs):
            for kind in ("none", "full") if run % 2 == 0 else ("full", "none"):
                data = os.path.join(work, "run")
                shutil.rmtree(data, ignore_errors=True)
                if kind == "full":
                    shutil.copytree(full, data)
                reader = Reader(display, exe, writer, env={"XDG_DATA_HOME": data})
                try:
                    loaded = reader.wait_shown("help.html", timeout=60)
                    times[kind].append(loaded - reader.started * 1000)
                finally:
                    reader.close()
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    none, full = statistics.median(times["none"]), statistics.median(times["full"])
    print("runs: %d each, interleaved (medians)" % runs)
    print("start-up to help page loaded   full store %7.1f ms   no store yet %7.1f ms   ratio %.3f"
          % (full, none, full / none))
    print("all: full %s; none %s" % (sorted(round(t) for t in times["full"]),
                                     sorted(round(t) for t in times["none"])))


if __name__ == "__main__":
    main()
