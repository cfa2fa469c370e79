"""Camera > Registers... reads and writes registers of the current camera, and
Camera > Calibration... sends a typed voltage to its DAC: KVRemote driven
through its menus and labelled fields against a simulated camera."""
import re
import subprocess

import kve2e


def type_enter(app, window, title, name, text):
    """Types `text` into the field `name` of the window titled `title` and
    presses Return on the keyboard, as a person would."""
    node = app.set_field(window, name, text, enter=False)
    node.grabFocus()
    subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % re.escape(title),
                    "windowfocus", "--sync", "key", "Return"], check=True, env=app.session.env)


def open_from_camera_menu(app, frame, item):
    app.click(frame, "Camera", role="menu")
    app.click(frame, item, role="menu item")


with kve2e.Session() as s:
    cam = s.camera("QS-D1024-80-CL-8")
    app = s.kvremote("--open", cam.port)
    app.wait_log("Camera opened on port " + cam.port)
    frame = app.main_frame()

    # Registers: read register 5 as the camera holds it.
    open_from_camera_menu(app, frame, "Registers...")
    regs = app.window("Registers")
    held = cam.state()["registers"][5]
    type_enter(app, regs, "Registers", "Register Address [Hex] 1", "5")
    kve2e.wait_for("register 5 shown as %02x" % held,
                   lambda: app.field(regs, "Register Value [Hex] 1") == "%02x" % held)

    # Change register 0x0c in the second row; the camera holds the new value.
    type_enter(app, regs, "Registers", "Register Address [Hex] 2", "0c")
    new = 0xa7 if cam.state()["registers"][12] != 0xa7 else 0x5c
    app.set_field(regs, "Register Value [Hex] 2", "%02x" % new, enter=False)
    app.click(regs, "Change 2")
    kve2e.wait_for("register 0x0c = %#x in the camera" % new, lambda: cam.state()["registers"][12] == new)
    log = app.field(regs, "Register log")
    assert "writeRegister: %02x to $0c" % new in log, log
    # "Reread all" shows the camera's value in every row.
    app.set_field(regs, "Register Value [Hex] 2", "", enter=False)
    app.click(regs, "Reread all")
    kve2e.wait_for("row 2 reread", lambda: app.field(regs, "Register Value [Hex] 2") == "%02x" % new)
    s.screenshot("register_dialog")

    # Calibration: a voltage typed into VB1 reaches DAC channel 0 as its code.
    open_from_camera_menu(app, frame, "Calibration...")
    cal = app.window("QS-D1024 Calibration")
    before = cam.state()["dac"]
    volts = "1.25" if before[0] != 512 else "1.30"
    code = 512 if volts == "1.25" else 533   # trunc((1.30 - 1.25) / (1.25 * 1.875) * 1024) + 512
    type_enter(app, cal, "QS-D1024 Calibration", "VB1 [Volts]", volts)
    kve2e.wait_for("DAC channel 0 at %d" % code, lambda: cam.state()["dac"][0] == code)
    assert app.field(cal, "VB1 Hex") == "0x%04x" % (code << 6), app.field(cal, "VB1 Hex")
    after = cam.state()["dac"]
    assert after[1:] == before[1:], "other DAC channels moved: %r -> %r" % (before, after)
    s.screenshot("calibration_dialog")
print("ok")
