"""Steps the library's GUI tests share: opening a database through the file dialog, typing into the
find box, and finding and reading another database's page folder."""
import glob
import os
import re
import time


class LibrarySteps:
    """Mixed into a ReaderTestCase (it needs self.display and the unittest assertions)."""

    def pages_of_others(self, reader):
        return os.path.join(reader.root, "cache", "vellumar", "pages")

    def other_folder(self, reader):
        folders = glob.glob(os.path.join(self.pages_of_others(reader), "*-*"))
        self.assertEqual(len(folders), 1, "one page folder per database: %r" % folders)
        self.assertRegex(os.path.basename(folders[0]), r"^[0-9a-f]+-[0-9a-f]+$")
        return folders[0]

    def wait_loaded(self, reader, folder, name, since, timeout=30):
        url = "file://" + os.path.join(folder, name)
        reader.wait_line(r"^\[\d+\] loaded " + re.escape(url) + "$", since, timeout)

    def read(self, folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def open_by_dialog(self, reader, path):
        """Ctrl+O: the desktop's file dialog; a typed path and Return pick the file."""
        reader.key("ctrl+o")
        dialog = reader.find_window("Open a database", timeout=30)
        time.sleep(0.5)
        self.display.xdotool("windowactivate", "--sync", dialog)
        reader.type(path)
        time.sleep(0.5)
        reader.key("Return")

    def type_in_find_box(self, reader, text):
        """Opens the find box (Ctrl+L) and types `text`; returns the trace's mark before the typing."""
        mark = reader.mark()
        reader.key("ctrl+l")
        reader.wait_line(r"^find open$", mark)
        time.sleep(0.3)
        mark = reader.mark()
        reader.type(text)
        return mark
