"""A person shapes a LUT: opens the LUT editor from the parameter dialog,
drags the middle spline point with the mouse, sends the curve to the camera's
RAM, and the camera's live LUT follows the new curve."""
import os
import subprocess
import time

import pyatspi

import kve2e

MODEL = "QS-D1024-80-CL-8"  # LUTFlags 0x2A: 1024 entries, two slots
KVCTL = os.path.join(os.path.dirname(kve2e.KVREMOTE), "kvctl")


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def pixel(x, y):
    """The colour of one screen pixel as (r, g, b)."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return tuple(out[:3])


def expected_lut(points):
    """The curve through `points`, sampled by kvctl as the editor samples it."""
    args = [KVCTL, "lut", "spline", "--depth", "10"] + ["%s,%s" % p for p in points] + ["-o", "-"]
    return list(subprocess.run(args, check=True, capture_output=True).stdout)


with kve2e.Session() as s:
    cam = s.camera(MODEL)
    app = s.kvremote("--configure", cam.port)
    params = app.window("%s @ %s" % (MODEL, cam.port))
    app.select_tab(params, "Characteristics")
    app.click(params, "Edit LUT...")
    editor = app.window("Configure LUT")
    canvas = app.find(editor, "LUT curve")
    left, top = kve2e.wait_for("the canvas on screen", lambda: (
        lambda e: e.width > 0 and (e.x, e.y))(canvas.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))

    # The middle point sits at canvas pixel (144, 144); drag it to (150, 100)
    # with real pointer events: x = 134/256, y = 172/256.
    # A hand moves in steps; it lets go once the handle's red ball sits under
    # the pointer. The toolkit may hold back the last motion of a burst until
    # the next event comes, so the hand nudges the pointer off and back until
    # the handle has followed.
    xdotool("mousemove", left + 145, top + 145)
    xdotool("mousedown", 1)
    for step in range(1, 6):
        time.sleep(0.1)
        xdotool("mousemove", left + 145 + step, top + 145 - 9 * step)

    def handle_arrived():
        for _ in range(10):
            if pixel(left + 150, top + 100) == (0xCC, 0x32, 0x32):
                return True
            time.sleep(0.1)
        xdotool("mousemove", left + 151, top + 100)
        xdotool("mousemove", left + 150, top + 100)
        return False
    kve2e.wait_for("the handle under the pointer", handle_arrived)
    xdotool("mouseup", 1)
    s.screenshot("lut-editor-dragged")

    want = expected_lut([(0, 0), (0.25, 0.1), (0.5234375, 0.671875), (0.75, 0.8), (1, 1)])
    assert want != expected_lut([(0, 0), (0.25, 0.1), (0.5, 0.5), (0.75, 0.8), (1, 1)])
    app.click(editor, "Send")
    app.wait_log("Autoenabling LUT mode")
    try:
        kve2e.wait_for("the camera's live LUT to follow the dragged curve",
                       lambda: cam.state()["lut"] == want or None)
    except kve2e.Failure:
        got = cam.state()["lut"]
        print("canvas at", left, top, "got", got[::64], "want", want[::64])
        raise
print("ok")
