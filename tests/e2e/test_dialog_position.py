"""Closing and opening the parameter dialog again from the Camera menu: it
comes back where it was left for its port (and it opens again at all, so
closing released the camera), and the skim voltage it shows is the one the
camera holds."""
import subprocess

import kve2e

MODEL = "QS-D1024-80-CL-8"

with kve2e.Session() as s:
    cam = s.camera(MODEL)
    app = s.kvremote("--configure", cam.port)
    title = "%s @ %s" % (MODEL, cam.port)
    dlg = app.window(title)

    ids = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True,
                         env=s.env).stdout.split()
    assert ids, "no X window named %r" % title
    for wid in ids:
        subprocess.run(["xdotool", "windowmove", wid, "321", "234"], check=True, env=s.env)
    kve2e.wait_for("the dialog at 321,234", lambda: app.position(dlg) == (321, 234))

    # The skimming slider runs over the DAC word; the camera keeps its top ten
    # bits, so 20000 becomes 19968.
    app.select_tab(dlg, "VurIza/Skim")
    app.set_field(dlg, "Skimming", "20000")
    kve2e.wait_for("skim DAC word 19968", lambda: cam.state()["dac"][3] == 19968 >> 6)
    kve2e.wait_for("the slider showing 19968", lambda: app.field(dlg, "Skimming") == "19968.00")

    app.click(dlg, "Close")
    kve2e.wait_for("the dialog closed", lambda: all(name != title for _, name in app.windows()))
    conf = s.config_text()
    assert "x=321" in conf and "y=234" in conf, conf

    app.click(app.main_frame(), "Configure...", "menu item", showing=False)
    again = app.window(title)
    kve2e.wait_for("the reopened dialog at 321,234", lambda: app.position(again) == (321, 234))
    shown = app.find(again, "Skimming", "text", showing=False).text
    assert shown == "19968.00", shown
print("ok")
