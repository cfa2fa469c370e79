"""KVRemote opens a simulated camera named on its command line: the browser
logs where where, and the camera saw the host."""
import kve2e

with kve2e.Session() as s:
    cam = s.camera("QS-D1024-80-CL-8")
    app = s.kvremote("--open", cam.port)
    app.wait_log("Camera opened on port " + cam.port)
    assert cam.state()["exchanges"] > 0, "the camera saw no exchange"
print("ok")
