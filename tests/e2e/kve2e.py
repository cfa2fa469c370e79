"""Drive the real KVRemote against kvsim cameras, as a person does.

A test is a plain Python script run by run_e2e.sh (under Xvfb, inside its own
D-Bus session). Typical use:

    import kve2e

    with kve2e.Session() as s:
        cam = s.camera("QS-D1024-80-CL-8")           # kvsim on a link in the session's folder
        app = s.kvremote("--configure", cam.port)    # or "--open", cam.port
        dlg = app.window("QS-D1024-80-CL-8 @ " + cam.port)
        app.set_field(dlg, "ExposureTime [ms]", "5")  # type, then Enter
        app.click(dlg, "Set", role="push button")
        regs = cam.state()["registers"]              # the camera as kvsim holds it now
        app.wait_log("Switching readout mode")
        s.screenshot("exposure")                     # into the session folder, kept on failure

Controls are found by their accessible name, which is the visible label (see
remote/widgets/accessible_name.h for the fields and spin controls). Every
wait has a generous deadline and fails with what was seen; tests never assert
times. The session removes its folder on success and keeps it (with
screenshots, the program's output and the configuration store) on failure.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("GTK_MODULES", "gail:atk-bridge")
os.environ.pop("NO_AT_BRIDGE", None)
os.environ["GNOME_ACCESSIBILITY"] = "1"

from dogtail.config import config as _dogtail_config  # noqa: E402

_dogtail_config.checkForA11y = False  # no desktop settings daemon in the session
_dogtail_config.logDebugToFile = False
_dogtail_config.logDebugToStdOut = False
_dogtail_config.searchCutoffCount = 3
_dogtail_config.defaultDelay = 0.1
_dogtail_config.actionDelay = 0.1

KVREMOTE = os.environ.get("KVREMOTE", "build/bin/KVRemote")
KVSIM = os.environ.get("KVSIM", "build/bin/kvsim")
DEADLINE = float(os.environ.get("KV_E2E_DEADLINE", "30"))


class Failure(AssertionError):
    pass


def wait_for(what, probe, deadline=DEADLINE, pause=0.1):
    """Calls probe() until it returns something true; returns that. On timeout
    raises Failure naming `what` and the last value seen."""
    end = time.monotonic() + deadline
    last = None
    while True:
        try:
            last = probe()
        except Exception as e:  # the tree changes under our feet; try again
            last = e
        else:
            if last:
                return last
        if time.monotonic() > end:
            raise Failure("waited for %s; last seen: %r" % (what, last))
        time.sleep(pause)


class Camera:
    """One kvsim process serving a simulated camera on a link in the session folder."""

    def __init__(self, folder, name, model=None, type_code=None, extra=()):
        self.port = os.path.join(folder, name)
        self.state_file = os.path.join(folder, name + ".state.json")
        args = [KVSIM, "--link", self.port, "--state-file", self.state_file]
        args += ["--model", model] if model else ["--type", str(type_code)]
        args += list(extra)
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline().strip()
        if first != self.port:
            raise Failure("kvsim did not start: %r" % first)
        self._generation = 0
        self._generation = self._read(0)["generation"]  # the dump written at start

    def _read(self, newer_than):
        def fresh():
            with open(self.state_file) as f:
                d = json.load(f)
            return d if d["generation"] > newer_than else None
        return wait_for("a state dump of %s newer than %d" % (self.port, newer_than), fresh)

    def state(self):
        """The camera's state now (kvsim's JSON "device" object): asks kvsim for
        a fresh dump and waits until it is written."""
        self.proc.send_signal(signal.SIGUSR1)
        d = self._read(self._generation)
        self._generation = d["generation"]
        return d["device"]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class App:
    """The running KVRemote and its accessibility tree."""

    def __init__(self, session, args):
        from dogtail import tree

        self.session = session
        self.out_path = os.path.join(session.folder, "kvremote-%d.out" % len(session.apps))
        self._out = open(self.out_path, "w")
        self.proc = subprocess.Popen([KVREMOTE] + list(args), stdout=self._out, stderr=subprocess.STDOUT,
                                     env=session.env)
        self.root = wait_for("KVRemote in the accessibility tree",
                             lambda: self._alive() and tree.root.application("KVRemote"))

    def _alive(self):
        if self.proc.poll() is not None:
            raise Failure("KVRemote ended with %s; output:\n%s" % (self.proc.returncode, self.output()))
        return True

    def output(self):
        self._out.flush()
        with open(self.out_path) as f:
            return f.read()

    # --- finding ---------------------------------------------------------
    def window(self, title, role=None):
        """A top-level window (frame or dialog) whose title is `title`."""
        def probe():
            self._alive()
            for w in self.root.children:
                if w.name == title and (role is None or w.roleName == role) and w.showing:
                    return w
            return None
        try:
            return wait_for("window %r" % title, probe)
        except Failure as e:
            raise Failure("%s; windows: %r" % (e, self.windows())) from None

    def alert(self, containing):
        """A message box (accessible role "alert", named after its icon, not its
        title) whose text holds `containing`."""
        def probe():
            self._alive()
            for w in self.root.children:
                if w.roleName == "alert" and w.showing:
                    texts = [n.name for n in w.findChildren(lambda n: n.roleName == "label")]
                    if any(containing in t for t in texts):
                        return w
            return None
        try:
            return wait_for("a message box saying %r" % containing, probe)
        except Failure as e:
            raise Failure("%s; windows: %r" % (e, self.windows())) from None

    def windows(self):
        return [(w.roleName, w.name) for w in self.root.children if w.showing]

    def find(self, parent, name, role=None, showing=True):
        """The first control below `parent` named `name` (and of `role`)."""
        from dogtail import predicate

        def probe():
            self._alive()
            return parent.findChild(predicate.GenericPredicate(name=name, roleName=role),
                                    retry=False, requireResult=False, showingOnly=showing)
        return wait_for("%s %r in %r" % (role or "control", name, parent.name), probe)

    # --- acting ----------------------------------------------------------
    def click(self, parent, name, role="push button", showing=True):
        """Clicks a button, check box, radio button or menu item by its label."""
        node = self.find(parent, name, role, showing)
        node.doActionNamed("click")
        return node

    def select_tab(self, parent, name):
        """Brings the notebook page with tab `name` to the front."""
        tab = self.find(parent, name, "page tab")
        tab.parent.querySelection().selectChild(tab.indexInParent)
        wait_for("page %r in front" % name, lambda: tab.selected)
        return tab

    def position(self, window):
        """The window's top-left corner on the screen."""
        import pyatspi
        return tuple(window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS))

    def set_field(self, parent, name, text, enter=True, role="text"):
        """Replaces the text of the field labelled `name` and, with `enter`,
        clicks into it and presses Enter, as a person typing. (The program
        acts on the Enter key itself, which the entry's accessible "activate"
        action does not send.)"""
        node = self.find(parent, name, role)
        node.text = str(text)
        if enter:
            self.press_in(node, "Return")
        return node

    def press_in(self, node, key):
        """Clicks into `node` (keyboard focus follows the pointer on the bare
        virtual screen) and presses `key` (an xdotool key name)."""
        import pyatspi
        x, y = node.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        w, h = node.queryComponent().getSize()
        # Near the right end of the field: past the text, off any spin arrows.
        px, py = x + max(2, min(w - 4, w // 3)), y + h // 2
        subprocess.run(["xdotool", "mousemove", str(px), str(py), "click", "1"], check=True, env=self.session.env)
        wait_for("keyboard focus in %r" % node.name, lambda: node.focused)
        subprocess.run(["xdotool", "key", key], check=True, env=self.session.env)

    def field(self, parent, name, role="text"):
        return self.find(parent, name, role).text

    def checked(self, parent, name, role="check box"):
        return self.find(parent, name, role, showing=False).checked

    # --- watching --------------------------------------------------------
    def log_text(self):
        frame = self.main_frame()
        return self.find(frame, "Log window", "text", showing=False).text

    def main_frame(self):
        for w in self.root.children:
            if w.roleName == "frame" and w.name.startswith("KVRemote"):
                return w
        raise Failure("no main frame; windows: %r" % self.windows())

    def wait_log(self, text):
        """Waits until the log window holds `text`; returns the log."""
        return wait_for("%r in the log window" % text, lambda: text in self.log_text() and self.log_text())

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._out.close()


class Session:
    """A private folder (home, configuration store, camera links), the
    accessibility bus, and every process started through it."""

    def __init__(self, keep=False):
        self.folder = tempfile.mkdtemp(prefix="kv-e2e-")
        self.keep = keep
        self.cameras = []
        self.apps = []
        self.env = dict(os.environ)
        self.env["HOME"] = self.folder
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.folder, ".config")
        os.environ["HOME"] = self.folder
        self._bus = None

    def __enter__(self):
        # The bus launcher serves the accessibility bus address; starting it
        # here (and not on first use) keeps the first tree query fast.
        self._bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0)
        return self

    def __exit__(self, kind, value, tb):
        failed = kind is not None
        if failed:
            import traceback
            traceback.print_exception(kind, value, tb, file=sys.stderr)
            try:
                self.screenshot("failure")
            except Exception:
                pass
            for app in self.apps:
                sys.stderr.write("--- KVRemote output ---\n" + app.output())
        for app in self.apps:
            app.close()
        for cam in self.cameras:
            cam.stop()
        if self._bus is not None:
            self._bus.terminate()
            self._bus.wait(10)
        if failed or self.keep:
            sys.stderr.write("session folder kept: %s\n" % self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def camera(self, model=None, type_code=None, extra=()):
        cam = Camera(self.folder, "cam%d" % len(self.cameras), model, type_code, extra)
        self.cameras.append(cam)
        self.env["COMIO_PORTS"] = ":".join(c.port for c in self.cameras)
        return cam

    def kvremote(self, *args):
        app = App(self, args)
        self.apps.append(app)
        return app

    def config_text(self):
        path = os.path.join(self.folder, ".config", "KVRemote.conf")
        return open(path).read() if os.path.exists(path) else ""

    def screenshot(self, name):
        """The whole virtual screen as NAME.png in the session folder (or in
        KV_E2E_SHOTS when set); returns the path."""
        folder = os.environ.get("KV_E2E_SHOTS", self.folder)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        subprocess.run(["import", "-window", "root", path], check=True, env=self.env)
        return path
