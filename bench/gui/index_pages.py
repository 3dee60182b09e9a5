"""How long the sample's index pages take to appear in the real window, against typical articles
in the same run.

Usage: index_pages.py <vellumar> <Orrindex.orx> [runs]
For each page, the time from the reader's navigation to the page's file until the page is laid out
(the trace's "laid out" line: load finished, then a forced layout), median over the runs. The
typical article is the median of a fixed set of ordinary articles. Prints the ratios.
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "gui"))
from harness import Display, Reader  # noqa: E402

TITLES, SUBJECTS, RANDOM = 1, 0, 3  # toolbar buttons
ARTICLES_PER_RUN = 9  # random articles: the typical article is their median


def timed(reader, name_pattern, action):
    """Runs `action`, returns ms from the navigation to a page matching `name_pattern` until it is
    laid out, and the page's name."""
    mark = reader.mark()
    action()
    laid_out = reader.wait_line(r"^\[(\d+)\] laid out file://.*/(%s)$" % name_pattern, mark, timeout=60)
    name = laid_out.group(2)
    begin = reader.wait_line(r"^\[(\d+)\] navigating file://.*/%s$" % name.replace(".", r"\."), mark)
    time.sleep(0.3)
    return int(laid_out.group(1)) - int(begin.group(1)), name


def main():
    exe, database = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    display = Display()
    figures = {"2537.htm (title index)": [], "2670.htm (subject index)": [], "typical article": []}
    try:
        def copy_database(reader):
            shutil.copy2(database, os.path.join(reader.folder, "Orrindex.orx"))
        for _ in range(runs):
            reader = Reader(display, exe, prepare=copy_database)
            try:
                reader.wait_shown("help.html", timeout=60)
                reader.find_window()
                time.sleep(0.5)
                ordinary = []
                while len(ordinary) < ARTICLES_PER_RUN:
                    ms, name = timed(reader, r"-?\d+\.htm", lambda: reader.click_button(RANDOM))
                    if name not in ("2537.htm", "2670.htm"):
                        ordinary.append(ms)
                figures["typical article"].append(statistics.median(ordinary))
                # Each index page is opened from an ordinary article, as the typical ones were.
                for label, button, page in (("2537.htm (title index)", TITLES, r"2537\.htm"),
                                            ("2670.htm (subject index)", SUBJECTS, r"2670\.htm")):
                    timed(reader, r"-?\d+\.htm", lambda: reader.click_button(RANDOM))
                    figures[label].append(timed(reader, page, lambda: reader.click_button(button))[0])
            finally:
                reader.close()
    finally:
        display.close()

    typical = statistics.median(figures["typical article"])
    print("runs: %d; ms from the navigation to the page laid out, medians" % runs)
    for label, values in figures.items():
        value = statistics.median(values)
        print("%-28s %8.1f ms   %5.2fx typical   (runs: %s)" % (
            label, value, value / typical if typical else float("nan"), ", ".join("%.0f" % v for v in values)))


if __name__ == "__main__":
    main()
