"""Module-level functions of kvcam: doc strings, the port list, opening."""

import os

import pytest

import kvcam


def test_doc_strings():
    assert kvcam.open.__doc__ == "opens camera and returns a camera object\n"
    assert kvcam.listPorts.__doc__ == (
        "List all available camera ports\n"
        "Returns a Python list of all available camera port names (string)")
    assert kvcam.__doc__.startswith("Control of Korvelt 1024-family Camera Link cameras")


def test_help_describes_every_function_and_method():
    import pydoc
    text = pydoc.render_doc(kvcam, renderer=pydoc.plaintext)
    for line in ["open(port, force=0, /)", "opens camera and returns a camera object",
                 "setDACVoltage(self, channel, volts, /)", "Stored default voltage of a DAC channel",
                 "__enter__(self, /)", "class CameraError(builtins.SystemError)"]:
        assert line in text, line


def test_list_ports_adds_the_named_ports_that_exist(pty, monkeypatch):
    monkeypatch.setenv("COMIO_PORTS", f"{pty.path}:/dev/no-such-port")
    ports = kvcam.listPorts()
    assert isinstance(ports, list)
    assert all(isinstance(p, str) for p in ports), ports
    assert pty.path in ports
    assert "/dev/no-such-port" not in ports


def test_open_of_a_missing_port_names_the_library_error():
    with pytest.raises(SystemError) as err:
        kvcam.open("/dev/no-such-port")
    assert str(err.value) == "Failed to open port:\nCom port busy or not initialized\n"


def test_camera_objects_come_only_from_open():
    with pytest.raises(TypeError):
        kvcam.Camera()


@pytest.mark.parametrize("func, args", [
    (kvcam.open, ()),
    (kvcam.open, (1,)),
    (kvcam.open, ("/dev/x", "force")),
    (kvcam.open, ("/dev/x", 1, 2)),
    (kvcam.listPorts, (1,)),
])
def test_bad_arguments_raise_type_error(func, args):
    with pytest.raises(TypeError):
        func(*args)
