"""Runs the real reader under Xvfb with metacity and watches it through its trace (VELLUMAR_TRACE).

Shared by the GUI tests and the GUI benchmark.
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

SCREEN = (1024, 768)
TITLE = "Vellumar for Windows"
FRAME = 4  # sizing frame around the client area


class Display:
    """A private X server (Xvfb on a free display) with metacity for maximize and minimize."""

    def __init__(self, screen=SCREEN):
        read_fd, write_fd = os.pipe()
        self.screen = screen
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = None
        try:
            self.start_window_manager()
        except BaseException:
            self.close()
            raise

    def start_window_manager(self):
        """Starts metacity; on a loaded machine it has now and then died or stayed silent at start,
        so a metacity that is not managing the screen after a while is started again (three tries)."""
        messages = ""
        for _ in range(3):
            with tempfile.TemporaryFile("w+") as log:
                self.wm = subprocess.Popen(["metacity", "--sm-disable", "--replace"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=log)
                deadline = time.monotonic() + 15
                while time.monotonic() < deadline and self.wm.poll() is None:
                    if self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).find("window id") >= 0:
                        return
                    time.sleep(0.05)
                if self.wm.poll() is None:
                    self.wm.kill()
                self.wm.wait()
                log.seek(0)
                messages += log.read()
        raise AssertionError("metacity did not start: %r" % messages[-2000:])

    def run(self, args, check=False):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (args, result.stderr))
        return result.stdout

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args], check=True)

    def move_pointer(self, x, y):
        # Not "mousemove --sync": it waits for motion and stalls when the pointer is already there.
        self.xdotool("mousemove", x, y)
        poll(lambda: "x:%d y:%d " % (x, y) in self.xdotool("getmouselocation"), 10, "the pointer to move")

    def grab(self, x, y, width, height):
        """The screen's pixels in a rectangle, as rows of (red, green, blue)."""
        data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                               "-depth", "8", "rgb:-"], env=self.env, capture_output=True, check=True).stdout
        if len(data) != width * height * 3:
            raise RuntimeError("import gave %d bytes for %dx%d pixels" % (len(data), width, height))
        return [[tuple(data[3 * (row * width + column):3 * (row * width + column) + 3]) for column in range(width)]
                for row in range(height)]

    def read_text(self, x, y, width, height, light_on_dark=False, one_line=False):
        """What OCR reads in a rectangle of the screen, with runs of white space made single spaces."""
        with tempfile.TemporaryDirectory(prefix="vellumar-ocr-") as folder:
            shot = os.path.join(folder, "shot.png")
            self.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), shot], check=True)
            # Tesseract reads dark text on a light ground, at a size well above screen fonts.
            scaled = os.path.join(folder, "scaled.png")
            subprocess.run(["convert", shot, "+repage"] + (["-negate"] if light_on_dark else []) +
                           ["-colorspace", "Gray", "-scale", "300%", scaled], check=True)
            text = subprocess.run(["tesseract", scaled, "-", "--psm", "7" if one_line else "6"],
                                  capture_output=True, text=True, check=True).stdout
        return " ".join(text.split())

    def viewable_windows(self, window_type=None):
        """Top-level windows on screen, as (id, x, y, width, height); only those of the given
        _NET_WM_WINDOW_TYPE suffix (e.g. "TOOLTIP") when one is named."""
        found = []
        for window in re.findall(r"^\s+(0x[0-9a-f]+)", self.run(["xwininfo", "-root", "-children"]), re.M):
            if window_type and "_NET_WM_WINDOW_TYPE_" + window_type not in self.run(
                    ["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"]):
                continue
            rect = self.viewable_rect(window)
            if rect:
                found.append((window,) + rect)
        return found

    def viewable_rect(self, window):
        """(x, y, width, height) of a window on screen, or None when it is not viewable."""
        info = self.run(["xwininfo", "-id", str(window)])
        if "IsViewable" not in info:
            return None
        values = dict(re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info))
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
                int(values["Height"]))

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # The loaded event comes before WebKit paints; give it a moment so the picture shows the page.
        time.sleep(1.0)
        self.run(["import", "-window", "root", path], check=True)

    def close(self):
        for process in (self.wm, self.xvfb):
            if process is None:
                continue
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


class Screen:
    """The X server's pixels read through Xlib's XGetImage, for watching the screen change: about
    5 ms for the whole screen, where a process per shot (import, xwd) takes ten times as long."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.handle = self.x.XOpenDisplay(display.env["DISPLAY"].encode())
        if not self.handle:
            raise RuntimeError("cannot open display %s" % display.env["DISPLAY"])
        self.root = self.x.XDefaultRootWindow(self.handle)

    def raw(self, left, top, width, height):
        """A rectangle's pixels as (bytes, bytes per row); a pixel is blue, green, red and a pad byte."""
        image = self.x.XGetImage(self.handle, self.root, left, top, width, height, 0xFFFFFF, 2)  # ZPixmap, RGB
        if not image:
            raise RuntimeError("XGetImage failed")
        # XImage: width, height, xoffset, format (ints), then data; bytes_per_line at offset 44.
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        stride = ctypes.cast(image + 44, ctypes.POINTER(ctypes.c_int))[0]
        pixels = ctypes.string_at(data, stride * height)
        self.x.XDestroyImage(image)
        return pixels, stride

    def rows(self, area):
        """One hash per row of the rectangle `area` (left, top, width, height)."""
        pixels, stride = self.raw(*area)
        return [hash(pixels[row * stride:(row + 1) * stride]) for row in range(area[3])]

    def colours(self, area):
        """The distinct (red, green, blue) colours in the rectangle `area`."""
        pixels, stride = self.raw(*area)
        found = set()
        for row in range(area[3]):
            line = pixels[row * stride:row * stride + 4 * area[2]]
            found.update((line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4))
        return found

    def close(self):
        self.x.XCloseDisplay(self.handle)


def process_tree(pid):
    """`pid` and all its descendants (for the reader: WebKit's web and network processes)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def poll(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(0.05)


class Reader:
    """The executable copied alone into an empty folder, started from another working directory."""

    def __init__(self, display, exe, writer=None, prepare=None, env=None, root=None, args=()):
        self.display = display
        if root:
            os.makedirs(root)
            self.root = root
        else:
            self.root = tempfile.mkdtemp(prefix="vellumar-gui-")
        self.folder = os.path.join(self.root, "app")
        self.cwd = os.path.join(self.root, "elsewhere")
        os.makedirs(self.folder)
        os.makedirs(self.cwd)
        self.exe = os.path.join(self.folder, "vellumar")
        shutil.copy2(exe, self.exe)
        if writer:
            subprocess.run([writer, os.path.join(self.folder, "Orrindex.orx")], check=True)
        if prepare:
            prepare(self)
        self.lines = []
        self.lock = threading.Lock()
        self.started = time.monotonic()
        # Each run keeps its full-text index in a cache folder of its own,
        # and its bookmarks, history and settings in a data folder of its own.
        run_env = dict(display.env, VELLUMAR_TRACE="1", XDG_CACHE_HOME=os.path.join(self.root, "cache"),
                       XDG_DATA_HOME=os.path.join(self.root, "data"))
        run_env.update(env or {})
        self.process = subprocess.Popen([self.exe] + [arg(self) if callable(arg) else arg for arg in args], cwd=self.cwd, env=run_env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.reader_thread = threading.Thread(target=self._read, daemon=True)
        self.reader_thread.start()
        self.window = None

    def _read(self):
        for line in self.process.stderr:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    @property
    def page_folder(self):
        return os.path.join(self.folder, "HTML")

    def mark(self):
        with self.lock:
            return len(self.lines)

    def wait_line(self, pattern, since=0, timeout=30):
        regex = re.compile(pattern)

        def found():
            with self.lock:
                for line in self.lines[since:]:
                    match = regex.search(line)
                    if match:
                        return match
            return None
        return poll(found, timeout, "a trace line matching %r (got %r)" % (pattern, self.lines[since:]))

    def wait_shown(self, name, since=0, timeout=30):
        """Waits until the page file `name` of the page folder has loaded; returns the load's time."""
        url = "file://" + self.page_folder + "/" + name
        match = self.wait_line(r"^\[(\d+)\] loaded " + re.escape(url) + "$", since, timeout)
        return int(match.group(1))

    def find_window(self, title=TITLE, timeout=30):
        def search():
            out = self.display.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)])
            ids = out.split()
            return ids[0] if ids else None
        window = poll(search, timeout, "a window titled %r" % title)
        if title == TITLE:
            self.window = window
        return window

    def geometry(self):
        out = self.display.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y, button=1, repeat=1):
        """Clicks at (x, y) of the window's client area."""
        left, top, _, _ = self.geometry()
        self.display.move_pointer(left + x, top + y)
        time.sleep(0.1)  # let the enter event arrive, as a real pointer's would
        self.display.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def button_origin(self, index_from_left=None, from_right=None):
        """The top-left corner, in the client area, of one of the top panel's 22 x 22 buttons:
        command buttons by index, window buttons by their left edge's distance from the panel's
        right edge."""
        if index_from_left is not None:
            return FRAME + 2 + 24 * index_from_left, FRAME + 2
        _, _, width, _ = self.geometry()
        return FRAME + (width - 2 * FRAME) - from_right, FRAME + 2

    def click_button(self, index_from_left=None, from_right=None):
        x, y = self.button_origin(index_from_left, from_right)
        # Left of the centre: the close button is clipped two pixels short of its right edge.
        self.click(x + 9, y + 11)

    def key(self, *keys):
        self.display.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.display.xdotool("type", "--delay", 40, text)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the reader did not end by itself within %ss" % timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.reader_thread.join(5)
        self.process.stderr.close()
        shutil.rmtree(self.root, ignore_errors=True)
