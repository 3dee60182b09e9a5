"""How soon find in page shows its first match as the user types, on the sample's longest
definition.

Usage: find_in_page.py <vellumar> <Orrindex.orx> [runs]
Opens "TLAs" (the longest definition, 36.8 KB) through the find box, opens the find bar and types
"and" a letter at a time. For each letter: from the trace's "find-typed" line to the first
"find-highlight" (the view's found-text signal: the match selected and shown), and to the "n of m"
count. Prints medians over the runs.
"""
import os
import re
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "gui"))
from harness import Display, Reader, poll  # noqa: E402

TITLE, PAGE, WORD = "TLAs", "10798.htm", "and"


def stamps(lines, pattern):
    return [int(m.group(1)) for m in (re.match(pattern, line) for line in lines) if m]


def main():
    exe, database = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    display = Display()
    highlight = {letter: [] for letter in WORD}
    count = {letter: [] for letter in WORD}
    try:
        for _ in range(runs):
            reader = Reader(display, exe, prepare=lambda r: shutil.copy(database, os.path.join(r.folder, "Orrindex.orx")))
            try:
                reader.wait_shown("help.html", timeout=60)
                reader.find_window()
                mark = reader.mark()
                reader.key("ctrl+l")
                reader.wait_line(r"^find open$", mark)
                reader.type(TITLE)
                time.sleep(1.0)
                mark = reader.mark()
                reader.key("Down", "Return")
                reader.wait_shown(PAGE, mark)
                time.sleep(1.0)
                reader.key("ctrl+f")
                time.sleep(0.5)
                for letter in WORD:
                    mark = reader.mark()
                    reader.type(letter)
                    poll(lambda: stamps(reader.lines[mark:], r"^\[(\d+)\] find-count \S"), 10, "the count")
                    with reader.lock:
                        lines = reader.lines[mark:]
                    typed = stamps(lines, r"^\[(\d+)\] find-typed ")[0]
                    highlight[letter].append(stamps(lines, r"^\[(\d+)\] find-highlight$")[0] - typed)
                    count[letter].append(stamps(lines, r"^\[(\d+)\] find-count \S")[0] - typed)
                    time.sleep(0.3)
            finally:
                reader.close()
    finally:
        display.close()
    print("runs: %d (medians), %s on %s" % (runs, WORD, PAGE))
    typed = ""
    for letter in WORD:
        typed += letter
        print("%-4s first match shown %6.1f ms   count shown %6.1f ms" %
              (typed, statistics.median(highlight[letter]), statistics.median(count[letter])))


if __name__ == "__main__":
    main()
