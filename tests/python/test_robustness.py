"""No argument a script passes may crash the interpreter: every method and
module function is called with a pool of odd values in a child interpreter,
which must end normally with only Python exceptions raised on the way."""

import os
import subprocess
import sys
import textwrap

import kvcam

CHILD = textwrap.dedent("""
    import itertools, sys
    import kvcam

    POOL = [0, 1, -1, 64, 2048, 2**31 - 1, -2**31, 2**40, 1.5, float("nan"), float("inf"),
            "VLL", "", None, (0, 0), (0, 0, 1, 1), (2**31 - 1, 0, -2**31, 0), b"x", [1]]
    # Methods whose valid calls reset or rewrite the camera are tested on their own.
    SKIP = {"close", "reset", "resetFactoryDefaults", "writeRegister", "writeEeprom", "writeEnable"}

    def hammer(func):
        for arity in range(4):
            for args in itertools.product(POOL, repeat=arity) if arity < 3 else zip(POOL, POOL, POOL):
                try:
                    func(*args)
                except Exception:
                    pass

    cam = kvcam.open(sys.argv[1])
    for name in sorted(n for n in dir(cam) if not n.startswith("_") and n not in SKIP):
        if callable(getattr(cam, name)):
            hammer(getattr(cam, name))
    for name in ("closePort", "readByte", "writeByte", "listPorts"):
        hammer(getattr(kvcam, name))
    cam.Vref = "not a number"
    for call in (lambda: cam.setDACVoltage("VLL", 1.0), lambda: cam.getDACVoltage("VLL")):
        try:
            call()
        except TypeError:
            pass
        else:
            sys.exit("a Vref that is no number went unnoticed")
    cam.close()
    print("survived")
""")


# A Vref whose conversion to float deletes Vref itself: the conversion must not
# go on with a freed object (the debug allocator makes the use visible).
VREF_DELETES_ITSELF = textwrap.dedent("""
    import sys
    import kvcam

    cam = kvcam.open(sys.argv[1])

    class Vanishing:
        def __init__(self, result):
            self.result = result

        def __float__(self):
            del cam.Vref
            return self.result

    # A float result, and one that is none (its error names the object's type).
    for result in (1.25, "no float"):
        for call in (lambda: cam.setDACVoltage("VLL", 1.0), lambda: cam.getDACVoltage("VLL")):
            cam.Vref = Vanishing(result)
            try:
                call()
            except TypeError:
                assert not isinstance(result, float)
            assert not hasattr(cam, "Vref")
    cam.close()
    print("survived")
""")


def test_a_vref_that_deletes_itself_while_converted(sim_port):
    env = dict(os.environ, PYTHONMALLOC="debug")
    child = subprocess.run([sys.executable, "-c", VREF_DELETES_ITSELF, sim_port], capture_output=True,
                           text=True, timeout=120, env=env)
    assert child.returncode == 0, f"exit {child.returncode}\nstderr:\n{child.stderr[-3000:]}"
    assert child.stdout.strip().endswith("survived"), child.stdout[-1000:]


def test_odd_arguments_never_crash(sim_port):
    child = subprocess.run([sys.executable, "-c", CHILD, sim_port], capture_output=True,
                           text=True, timeout=300)
    assert child.returncode == 0, f"exit {child.returncode}\nstderr:\n{child.stderr[-3000:]}"
    assert child.stdout.strip().endswith("survived"), child.stdout[-1000:]
