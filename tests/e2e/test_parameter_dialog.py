"""The parameter dialog as a person uses it, against a simulated camera:
exposure, constant frame rate with skimming, the trigger dialog, and storing
the settings as power-on defaults."""
import kve2e

MODEL = "QS-D1024-80-CL-8"


def reg24(regs, first):
    return regs[first] | regs[first + 1] << 8 | regs[first + 2] << 16


def skim_mode(regs):
    return regs[7] >> 5 & 3


with kve2e.Session() as s:
    cam = s.camera(MODEL)
    app = s.kvremote("--configure", cam.port)
    dlg = app.window("%s @ %s" % (MODEL, cam.port))
    s.screenshot("page-exposure")

    # Exposure: the register holds the time in clock ticks (twice the time,
    # twice the ticks) and the frame rate follows the longer frame.
    rate_before = app.field(dlg, "Framerate[fps]")
    app.set_field(dlg, "ExposureTime [ms]", "50")
    kve2e.wait_for("exposure 50.00 shown", lambda: app.field(dlg, "ExposureTime [ms]") == "50.00")
    ticks50 = reg24(cam.state()["registers"], 15)
    app.set_field(dlg, "ExposureTime [ms]", "100")
    kve2e.wait_for("exposure 100.00 shown", lambda: app.field(dlg, "ExposureTime [ms]") == "100.00")
    ticks100 = reg24(cam.state()["registers"], 15)
    assert abs(ticks100 - 2 * ticks50) <= 1, (ticks50, ticks100)
    app.set_field(dlg, "ExposureTime [ms]", "5")
    kve2e.wait_for("exposure 5.00 shown", lambda: app.field(dlg, "ExposureTime [ms]") == "5.00")
    ticks5 = reg24(cam.state()["registers"], 15)
    assert abs(ticks5 * 10 - ticks50) <= 10, (ticks5, ticks50)
    assert app.field(dlg, "Framerate[fps]") != rate_before, rate_before

    # Constant frame rate on, skimming on, then constant frame rate off: the
    # skimming goes with it, with a warning in the log window.
    app.click(dlg, "Constant FrameRate", "check box")
    kve2e.wait_for("CFR on in register 12", lambda: cam.state()["registers"][12] & 2)
    app.select_tab(dlg, "VurIza/Skim")
    s.screenshot("page-vuriza")
    app.click(dlg, "Skim", "check box")
    kve2e.wait_for("skim mode 1", lambda: skim_mode(cam.state()["registers"]) == 1)
    app.select_tab(dlg, "Exposure/Trigger")
    app.click(dlg, "Constant FrameRate", "check box")
    app.wait_log("CFR off conflicts with Skimming. Turning Skim off.")
    regs = cam.state()["registers"]
    assert skim_mode(regs) == 0 and not regs[12] & 2, regs[:16]
    assert not app.checked(dlg, "Skim", "check box")

    # The trigger dialog: "Combined Trigger/Exposure" is source 3, which the
    # camera holds as register 13 bits 0-2 = 4.
    app.click(dlg, "Advanced...")
    trig = app.window("Extended Triggering Modes")
    s.screenshot("trigger-dialog")
    app.click(trig, "Combined Trigger/Exposure", "radio button")
    app.wait_log("Set Triggermode: 3")
    kve2e.wait_for("trigger source 3 in register 13", lambda: cam.state()["registers"][13] & 7 == 4)
    s.screenshot("trigger-combined")
    app.click(trig, "Close")

    # Other pages, for the screenshots.
    for tab in ("Window", "Characteristics"):
        app.select_tab(dlg, tab)
        s.screenshot("page-" + tab.lower())
    app.select_tab(dlg, "Exposure/Trigger")

    # Store in EEPROM, Yes: the exposure now in force is among the stored
    # settings.
    before = cam.state()
    exposure = bytes(before["registers"][15:18])
    assert exposure not in bytes(before["eeprom"]), "exposure %s stored already" % exposure.hex()
    app.click(dlg, "Store in EEPROM")
    question = app.alert("as your power-on defaults")
    app.click(question, "Yes")
    app.wait_log("Settings stored in EEPROM")
    after = cam.state()
    assert after["eeprom_writes"] > before["eeprom_writes"], (before["eeprom_writes"], after["eeprom_writes"])
    assert exposure in bytes(after["eeprom"]), "exposure %s not in the stored settings" % exposure.hex()
print("ok")
