"""kvcam.CameraError: every failure of the library or of a port keeps its
SystemError and its exact message, and carries the result as .code."""

import os
import types

import pytest

import kvcam

from test_camera import BAD_EEPROM_ADDRESS, INVALID_VALUE, NOT_OPEN, READ_ONLY, TYPE_MISMATCH

# What fails, the call that fails, the message, the code.
CASES = [
    ("open of a missing port", lambda env: kvcam.open("/dev/no-such-port"),
     "Failed to open port:\nCom port busy or not initialized\n", -1019),
    ("open of a camera whose header is blank", lambda env: kvcam.open(env.blank_port),
     "Failed to open port:\nInvalid header - Camera EEPROM might be corrupt or uninitialized\n", 2),
    ("a window mask beyond the sixteen", lambda env: env.cam.setROIMask(16, (0, 1)), INVALID_VALUE, -921),
    ("an EEPROM address beyond the EEPROM", lambda env: env.cam.readEeprom(2048), BAD_EEPROM_ADDRESS, -988),
    ("an int for an array property", lambda env: env.cam.setProperty("WOI", 5), TYPE_MISMATCH, -923),
    ("a read-only property", lambda env: env.cam.setProperty("MinExposure", 2e-5), READ_ONLY, -925),
    ("a float reading of a closed camera", lambda env: env.closed.getExpTime(), NOT_OPEN, -1019),
    ("a property of a closed camera", lambda env: env.closed.getProperty("WOI"),
     "Com port busy or not initialized", -1019),
    ("factory defaults on an EEPROM that stays busy", lambda env: env.stuck.resetFactoryDefaults(),
     "could not restore factory defaults", -990),  # EEPROM busy
    ("openPort of a missing port", lambda env: kvcam.openPort("/dev/no-such-port"), "could not open port", -1),
    ("readByte with nothing on the line", lambda env: kvcam.readByte(env.raw), "COM error 0", 0),
    ("readByte of a port that is not open", lambda env: kvcam.readByte(9999), "COM error -1", -1),
    ("closePort of a port that is not open", lambda env: kvcam.closePort(9999), "failed closing port", 0),
]


@pytest.fixture
def env(start_sim, pty):
    cam = kvcam.open(start_sim())
    closed = kvcam.open(start_sim())
    closed.close()
    stuck = kvcam.open(start_sim("--model", "QS-D1024-80-CL-8", "--eeprom-stuck-busy"))
    raw = kvcam.openPort(pty.path)
    yield types.SimpleNamespace(cam=cam, closed=closed, stuck=stuck, raw=raw,
                                blank_port=start_sim("--model", "QS-D1024-80-CL-8", "--header", "blank"))
    kvcam.closePort(raw)
    stuck.close()
    cam.close()


def test_failures_raise_camera_error_with_message_and_code(env):
    wrong = []
    for what, call, message, code in CASES:
        try:
            call(env)
        except kvcam.CameraError as e:
            got = (type(e), str(e), e.code)
            if got != (kvcam.CameraError, message, code) or e.args != (message,):
                wrong.append(f"{what}: expected {message!r} with code {code}, came {got[1]!r} with "
                             f"code {got[2]} (args {e.args!r})")
        except Exception as e:  # noqa: BLE001 (any other exception is the finding)
            wrong.append(f"{what}: expected CameraError, came {type(e).__name__}: {e}")
        else:
            wrong.append(f"{what}: expected CameraError, nothing was raised")
    assert not wrong, "\n".join(wrong)


def test_camera_error_is_the_system_error_scripts_caught_so_far():
    assert issubclass(kvcam.CameraError, SystemError)
    assert kvcam.CameraError.__module__ == "kvcam"
    with pytest.raises(SystemError) as err:
        kvcam.open("/dev/no-such-port")
    assert err.value.code == -1019


def test_errors_of_the_script_stay_what_they_were(camera):
    for call, kind in [(lambda: camera.getProperty("NoSuchThing"), AttributeError),
                       (lambda: camera.getDACVoltage("vsh"), AttributeError),
                       (lambda: camera.setProperty("AddrPreload", "1"), TypeError)]:
        with pytest.raises(kind) as err:
            call()
        assert not isinstance(err.value, kvcam.CameraError), err.value
