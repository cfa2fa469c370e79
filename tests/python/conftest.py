"""Fixtures for the kvcam tests: the built module, pseudo-terminal pairs and
simulated cameras served by kvsim."""

import os
import select
import signal
import subprocess
import sys
import tty
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]

try:
    import kvcam  # noqa: F401  (found through PYTHONPATH, as ctest sets it)
except ImportError:
    sys.path.insert(0, os.environ.get("KVCAM_MODULE_DIR", str(REPO / "build" / "python")))
    import kvcam  # noqa: F401

# An 8-bit 1024 x 1024 camera with a LUT; the default simulated camera.
DEFAULT_MODEL = "QS-D1024-80-CL-8"


def kvsim_path():
    if os.environ.get("KVSIM"):
        return Path(os.environ["KVSIM"])
    bin_dir = os.environ.get("KVCAM_BIN_DIR")
    if bin_dir:
        return Path(bin_dir) / "kvsim"
    return Path(kvcam.__file__).resolve().parent.parent / "bin" / "kvsim"


class Simulator:
    """One kvsim process serving a camera on a pseudo-terminal."""

    def __init__(self, args):
        exe = kvsim_path()
        if not exe.exists():
            pytest.fail(f"the simulator is not built: {exe} is missing")
        self.proc = subprocess.Popen([str(exe), *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 10)
        line = self.proc.stdout.readline().strip() if ready else ""
        if not line:
            self.stop()
            err = self.proc.stderr.read()
            pytest.fail(f"kvsim {' '.join(args)} printed no port path; stderr: {err!r}")
        self.port = line

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()


@pytest.fixture
def start_sim():
    """Starts kvsim with the given arguments and returns its port path; every
    simulator started is stopped after the test."""
    sims = []

    def start(*args):
        sim = Simulator(list(args) if args else ["--model", DEFAULT_MODEL])
        sims.append(sim)
        return sim.port

    yield start
    for sim in sims:
        sim.stop()


@pytest.fixture
def sim_port(start_sim):
    return start_sim("--model", DEFAULT_MODEL)


@pytest.fixture
def camera(sim_port):
    cam = kvcam.open(sim_port)
    yield cam
    cam.close()


class PtyPair:
    """A pseudo-terminal: `path` is what the code under test opens, `master`
    plays the other end of the line."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        tty.setraw(self.master)
        # The slave stays open here until teardown so the line does not hang up.
        self.slave = slave

    def read(self, n=1, timeout=1.0):
        ready, _, _ = select.select([self.master], [], [], timeout)
        return os.read(self.master, n) if ready else b""

    def close(self):
        os.close(self.master)
        os.close(self.slave)


@pytest.fixture
def pty():
    pair = PtyPair()
    yield pair
    pair.close()
