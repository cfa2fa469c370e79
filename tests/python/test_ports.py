"""Raw byte access to serial ports: openPort, writeByte, readByte, closePort."""

import os

import pytest

import kvcam


@pytest.fixture
def port(pty):
    handle = kvcam.openPort(pty.path)
    yield handle
    try:
        kvcam.closePort(handle)
    except SystemError:
        pass  # the test closed it itself


def test_write_sends_the_low_byte(pty, port):
    for value, sent in [(0x41, b"\x41"), (0x1A5, b"\xa5"), (-1, b"\xff"), (0, b"\x00")]:
        assert kvcam.writeByte(port, value) == 1
        got = pty.read(1)
        assert got == sent, f"writeByte({value:#x}): expected {sent.hex()}, came {got.hex()}"


def test_read_returns_each_byte_in_order(pty, port):
    os.write(pty.master, b"\x00\x7f\xff")
    assert [kvcam.readByte(port) for _ in range(3)] == [0x00, 0x7F, 0xFF]


def test_read_with_nothing_on_the_line_times_out(port):
    with pytest.raises(SystemError, match=r"^COM error 0$"):
        kvcam.readByte(port)


def test_close_then_the_handle_is_gone(port):
    assert kvcam.closePort(port) != 0
    with pytest.raises(SystemError, match=r"^failed closing port$"):
        kvcam.closePort(port)
    with pytest.raises(SystemError, match=r"^COM error -1$"):
        kvcam.readByte(port)
    with pytest.raises(SystemError, match=r"^COM error -1$"):
        kvcam.writeByte(port, 1)


def test_open_refuses_missing_and_busy_ports(pty, port):
    with pytest.raises(SystemError, match=r"^could not open port$"):
        kvcam.openPort("/dev/no-such-port")
    with pytest.raises(SystemError, match=r"^could not open port$"):
        kvcam.openPort(pty.path)  # already open through `port`
    with pytest.raises(ValueError):
        kvcam.openPort(pty.path + "\0")


def test_closed_port_can_be_opened_again(pty):
    first = kvcam.openPort(pty.path)
    kvcam.closePort(first)
    second = kvcam.openPort(pty.path)
    assert kvcam.closePort(second) != 0


@pytest.mark.parametrize("func, args", [
    (kvcam.openPort, ()),
    (kvcam.openPort, (5,)),
    (kvcam.openPort, ("a", "b")),
    (kvcam.closePort, ("3",)),
    (kvcam.closePort, (1.5,)),
    (kvcam.readByte, ()),
    (kvcam.readByte, (None,)),
    (kvcam.writeByte, (1,)),
    (kvcam.writeByte, (1, "a")),
    (kvcam.writeByte, (1, 2, 3)),
])
def test_bad_arguments_raise_type_error(func, args):
    with pytest.raises(TypeError):
        func(*args)


def test_oversized_integers_raise_overflow_error():
    with pytest.raises(OverflowError):
        kvcam.readByte(2 ** 40)
    with pytest.raises(OverflowError):
        kvcam.writeByte(0, 2 ** 40)


def test_a_stale_handle_never_reaches_a_camera_opened_later(pty, sim_port):
    stale = kvcam.openPort(pty.path)
    assert kvcam.closePort(stale) != 0
    cam = kvcam.open(sim_port)
    try:
        before = cam.readRegister(12)
        with pytest.raises(SystemError):
            kvcam.writeByte(stale, 0x0C)  # a register read byte, were it to reach the camera
        with pytest.raises(SystemError):
            kvcam.closePort(stale)
        # No stray reply waits on the camera's line: reads still answer in step.
        assert cam.readRegister(12) == before
        assert cam.readRegister(13) == cam.readRegister(13)
    finally:
        cam.close()


@pytest.mark.skipif("SIMULATED_GRABBER_DIR" not in os.environ, reason="no simulated frame grabber built")
def test_raw_bytes_through_a_frame_grabber_port(monkeypatch):
    monkeypatch.setenv("CLSERIAL_PATH", os.environ["SIMULATED_GRABBER_DIR"])
    assert "clser:qsd640cu2:0" in kvcam.listPorts()
    port = kvcam.openPort("clser:qsd640cu2:0")
    try:
        # A bare CR makes the camera's microcontroller answer with CR and its prompt.
        assert kvcam.writeByte(port, 0x0D) == 1
        assert [kvcam.readByte(port) for _ in range(3)] == [0x0D, ord("="), ord(">")]
    finally:
        kvcam.closePort(port)
