#!/usr/bin/env python3
"""A user's session with the real program under Xvfb and openbox.

Starts a display of its own (QUORLIN_DESKTOP_DISPLAY names one, else the
first free number from :240), a window manager on it, and Quorlin on a generated dump
of a few hundred MB with a trace list. Then, with real X input events from
xdotool and a screenshot after every step (kept in --out):
  1. the "Loading File" dialog is painted with its bar while the dump loads;
  2. the wheel over the wave area scrolls the rows;
  3. Ctrl+wheel zooms the wave area in, and the Zoom Full shortcut brings
     back the picture from before the zoom;
  4. after the dump is rewritten by another run, F5 reloads it: the names
     stay, the waves change;
  5. a dump whose name is not UTF-8, dragged from another program and
     dropped on the window, opens.
Exits 0 when every step shows what a user expects.
"""
import argparse
import os
import subprocess
import sys
import time

ROWS = 60  # more than the window shows, so the wheel has rows to scroll


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kwargs).stdout


class Session:
    def __init__(self, options):
        self.options = options
        self.env = dict(os.environ)
        self.env.pop("QT_SCALE_FACTOR", None)
        self.env.pop("QT_FONT_DPI", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env["XDG_CONFIG_HOME"] = os.path.join(options.out, "config")
        self.processes = []
        self.step = 0

    # --- the display -------------------------------------------------------
    def start_display(self):
        wanted = os.environ.get("QUORLIN_DESKTOP_DISPLAY")
        # Far above the numbers people and other tests pick, the first free one.
        candidates = [wanted] if wanted else [":%d" % n for n in range(240, 300)]
        for display in candidates:
            if not wanted and os.path.exists("/tmp/.X%s-lock" % display[1:]):
                continue
            xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            if xvfb.poll() is None:
                break
        else:
            fail("no display could be started")
        self.processes.append(xvfb)
        self.env["DISPLAY"] = display
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        time.sleep(1.0)  # openbox takes over the root window

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()

    # --- X input and screenshots -----------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def find_window(self, name, timeout, poll=0.02):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", name).split()
            if found:
                return found[0]
            time.sleep(poll)
        return None

    def geometry(self, window):
        """Client area of the window on the screen (xdotool's own answer counts the frame twice)."""
        out = run("xwininfo", "-id", window, env=self.env)
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def screenshot(self, name, points=()):
        self.step += 1
        path = os.path.join(self.options.out, "%02d-%s.png" % (self.step, name))
        out = run(self.options.probe, path, *["%d,%d" % p for p in points], env=self.env)
        colours = {}
        for line in out.splitlines():
            point, *rgb = line.split()
            x, y = map(int, point.split(","))
            colours[(x, y)] = tuple(map(int, rgb))
        return path, colours

    def region(self, name, rect):
        """The pixels of rect (x, y, w, h) of a fresh screenshot, as rows of colours."""
        x0, y0, w, h = rect
        step = 3  # every third pixel of every third row: enough to see a change
        points = [(x, y) for y in range(y0, y0 + h, step) for x in range(x0, x0 + w, step)]
        _, colours = self.screenshot(name, points)
        return [colours[p] for p in points]


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


def write_dump(options, path, seed):
    print(run(options.writer, path, str(options.megabytes), str(seed)).strip())


def write_trace_list(path):
    names = ["bench.clk"]
    for core in range(2):
        for unit in range(5):
            prefix = "bench.core%d.unit%d." % (core, unit)
            names += [prefix + "s%d" % i for i in range(3)]
            names += [prefix + "bus19[7:0]", prefix + "bus20[15:0]", prefix + "bus21[31:0]"]
    with open(path, "w") as f:
        f.write("Quorlin Config File\n")
        for name in names[:ROWS]:
            f.write("<Net> %s\n" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quorlin", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--writer", required=True)
    parser.add_argument("--drag", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--megabytes", type=int, default=300)
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    for old in os.listdir(options.out):
        if old.endswith(".png"):
            os.remove(os.path.join(options.out, old))
    dump = os.path.join(options.out, "session.vcd")
    dropped = os.fsencode(options.out) + b"/dropped-\xe9.vcd"  # a Latin-1 e acute
    traces = os.path.join(options.out, "session.do")
    write_dump(options, dump, 1)
    write_trace_list(traces)

    session = Session(options)
    try:
        session.start_display()
        started = time.time()
        session.processes.append(subprocess.Popen([options.quorlin, dump, "--config", traces], env=session.env))

        # 1. The loading dialog, painted with its bar (green done, grey to do).
        dialog = session.find_window("^Loading File$", 30)
        if not dialog:
            fail("no Loading File dialog appeared")
        painted = False
        while not painted and session.find_window("^Loading File$", 0.05):
            try:
                x, y, w, h = session.geometry(dialog)
                _, colours = session.screenshot("loading", [(x + 12, y + 30), (x + w - 12, y + 30)])
            except subprocess.CalledProcessError:
                continue  # the dialog went away under the probe
            left, right = colours[(x + 12, y + 30)], colours[(x + w - 12, y + 30)]
            painted = left in ((0, 255, 0), (128, 128, 128)) and right in ((0, 255, 0), (128, 128, 128))
        if not painted:
            fail("the Loading File dialog was never seen painted with its bar")
        print("loading dialog painted with its bar")

        main_window = session.find_window(" - Quorlin$", 60)
        if not main_window:
            fail("the main window did not appear")
        deadline = time.time() + 60
        while session.find_window("^Loading File$", 0.05) and time.time() < deadline:
            time.sleep(0.1)
        print("loaded in %.1f s" % (time.time() - started))
        session.xdotool("windowsize", main_window, "1000", "700")
        session.xdotool("windowactivate", "--sync", main_window)
        time.sleep(0.5)
        x, y, w, h = session.geometry(main_window)
        names = (x + 10, y + 110, 100, 300)    # below the menu, toolbar and readout
        wave = (x + 300, y + 110, 600, 300)
        over_wave = (x + 500, y + 300)

        # 2. The wheel scrolls the rows: the names column moves.
        before = session.region("before-wheel", names)
        session.xdotool("mousemove", str(over_wave[0]), str(over_wave[1]))
        session.xdotool("click", "--repeat", "3", "--delay", "50", "5")
        time.sleep(0.5)
        scrolled = session.region("wheel-scrolled", names)
        if scrolled == before:
            fail("the wheel over the wave area did not scroll the rows")
        print("wheel scrolled the rows")

        # 3. Ctrl+wheel zooms in; the Zoom Full shortcut shows the whole file again.
        full = session.region("before-zoom", wave)
        session.xdotool("keydown", "ctrl", "click", "--repeat", "2", "--delay", "50", "4", "keyup", "ctrl")
        time.sleep(0.5)
        zoomed = session.region("ctrl-wheel-zoomed", wave)
        if zoomed == full:
            fail("Ctrl+wheel did not zoom the wave area")
        session.xdotool("key", "--window", main_window, "ctrl+0")
        time.sleep(0.5)
        if session.region("zoom-full-shortcut", wave) != full:
            fail("the Zoom Full shortcut did not bring back the whole file")
        print("Ctrl+wheel zoomed in, Ctrl+0 zoomed full")

        # 4. The simulation runs again: F5 reads the new dump, the rows stay.
        names_before = session.region("before-reload", names)
        write_dump(options, dump, 2)
        session.xdotool("key", "--window", main_window, "F5")
        time.sleep(1.0)
        deadline = time.time() + 60
        while session.find_window("^Loading File$", 0.05) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(0.5)
        if session.region("reloaded-names", names) != names_before:
            fail("reloading lost the trace list")
        if session.region("reloaded-waves", wave) == full:
            fail("reloading did not show the rewritten dump")
        print("F5 reloaded the rewritten dump, keeping the rows")

        # 5. Another program drags a dump onto the wave area; it opens.
        subprocess.run([options.writer, dropped, "1", "3"], check=True, capture_output=True)
        session.processes.append(subprocess.Popen([options.drag, dropped], env=session.env))
        source = session.find_window("^Drag Source$", 10)
        if not source:
            fail("the drag source did not appear")
        time.sleep(0.5)  # mapped, and ready for the press
        sx, sy, sw, sh = session.geometry(source)
        session.xdotool("mousemove", str(sx + sw // 2), str(sy + sh // 2))
        time.sleep(0.2)
        session.xdotool("mousedown", "1")
        time.sleep(0.3)
        for k in range(1, 9):  # the drag protocol follows the pointer's motion
            px = sx + sw // 2 + (over_wave[0] - sx - sw // 2) * k // 8
            py = sy + sh // 2 + (over_wave[1] - sy - sh // 2) * k // 8
            session.xdotool("mousemove", str(px), str(py))
            time.sleep(0.2)
        session.screenshot("dragging")
        session.xdotool("mouseup", "1")
        if not session.find_window("dropped-.*\\.vcd - Quorlin$", 20):
            session.screenshot("drop-failed")
            fail("the dropped dump did not open")
        session.screenshot("dropped")
        print("a dump dropped from another program opened")
    finally:
        session.stop()
        for path in (dump, dropped):
            if os.path.exists(path):
                os.remove(path)
    print("desktop session passed in", options.out)


if __name__ == "__main__":
    main()
