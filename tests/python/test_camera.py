"""kvcam.Camera against a simulated camera on a real pseudo-terminal."""

import gc

import pytest

import kvcam

# Library codes as the "Error %x :%s" text shows them.
INVALID_VALUE = "Error fffffc67 :Invalid Value. Please check range!"
TYPE_MISMATCH = "Error fffffc65 :Property value type mismatch!"
READ_ONLY = "Error fffffc63 :Property is ReadOnly!"
UNKNOWN_PROPERTY = "Error fffffc62 :Unknown camera property"
NOT_OPEN = "Error fffffc05 :Com port busy or not initialized"
BAD_EEPROM_ADDRESS = "Error fffffc24 :Unknown Error 0xfffffc24"


# ---- opening, validity, closing -------------------------------------------------

def test_a_good_camera_opens_valid(camera):
    assert camera.isValid() == 1


@pytest.mark.parametrize("header", ["blank", "bad-check"])
def test_a_warning_header_needs_force(start_sim, header):
    port = start_sim("--model", "QS-D1024-80-CL-8", "--header", header)
    with pytest.raises(SystemError) as err:
        kvcam.open(port)
    assert str(err.value) == ("Failed to open port:\n"
                              "Invalid header - Camera EEPROM might be corrupt or uninitialized\n")
    # The refused camera was closed again, so force can open it now.
    cam = kvcam.open(port, 1)
    try:
        assert cam.isValid() == 0
        # Register and EEPROM access still work, so the EEPROM can be repaired.
        assert 0 <= cam.readEeprom(0) <= 0xFF
    finally:
        cam.close()


def test_dropping_an_open_camera_frees_its_port(sim_port):
    cam = kvcam.open(sim_port)
    cam.note = cam  # a reference cycle: only the collector frees it
    del cam
    gc.collect()
    again = kvcam.open(sim_port)  # busy if the port had leaked
    again.close()


def test_close_twice_and_calls_after_close(sim_port):
    cam = kvcam.open(sim_port)
    cam.close()
    assert cam.isValid() == 0, "a closed camera is no longer valid"
    assert cam.close() is None
    # Unchecked methods give the code of a port that is not open, checked ones raise.
    assert cam.readRegister(4) == -1019
    with pytest.raises(SystemError, match=f"^{NOT_OPEN}$"):
        cam.getROI()
    with pytest.raises(SystemError, match="^Com port busy or not initialized$"):
        cam.getProperty("WOI")  # getProperty gives the bare message
    del cam
    gc.collect()  # deallocation must not close a second time
    kvcam.open(sim_port).close()


def test_a_camera_closes_at_the_end_of_a_with_block(sim_port):
    with kvcam.open(sim_port) as cam:
        assert cam.isValid() == 1
        assert cam.getROI() == (0, 0, 1023, 1023)
    assert cam.isValid() == 0, "closed by the with block"
    with pytest.raises(SystemError, match=f"^{NOT_OPEN}$"):
        cam.getROI()
    # An exception in the block passes on, and the camera is closed all the same.
    with pytest.raises(ZeroDivisionError):
        with kvcam.open(sim_port) as cam:
            1 / 0
    assert cam.isValid() == 0
    # A camera closed inside the block is no trouble at its end.
    with kvcam.open(sim_port) as cam:
        cam.close()
    kvcam.open(sim_port).close()  # the port is free again


# ---- attribute dictionary ---------------------------------------------------------

def test_vref_is_a_float_attribute(camera):
    assert camera.Vref == 1.25
    assert isinstance(camera.Vref, float)


def test_attributes_store_read_and_delete(camera):
    camera.label = "left"
    assert camera.label == "left"
    del camera.label
    with pytest.raises(AttributeError):
        camera.label
    with pytest.raises(AttributeError, match="^delete non-existing Camera attribute$"):
        del camera.label
    with pytest.raises(AttributeError, match="^delete non-existing Camera attribute$"):
        del camera.never_set


def test_stored_attribute_shadows_a_method(camera):
    camera.isValid = 7
    assert camera.isValid == 7
    del camera.isValid
    assert camera.isValid() == 1


# ---- DAC channels and voltages ---------------------------------------------------

@pytest.mark.parametrize("name, channel", [
    ("VB1", 0), ("VB2", 1), ("VB3", 2), ("VSH", 3), ("VLL", 4), ("VGO", 5)])
def test_set_dac_voltage_writes_the_channel_word(camera, name, channel):
    # 1.25 V against Vref 1.25 is code 512 (word 32768): register 8 holds the
    # low 8 code bits, register 9 0x20 | channel << 2 | the top 2 code bits.
    assert camera.setDACVoltage(name, 1.25) == 0
    got = (camera.readRegister(8), camera.readRegister(9))
    want = (0x00, 0x20 | channel << 2 | 0x2)
    assert got == want, f"{name}: expected {want[0]:#04x} {want[1]:#04x}, came {got[0]:#04x} {got[1]:#04x}"


def test_set_dac_voltage_follows_vref(camera):
    camera.Vref = 2.0
    # 2.0 * (1 + 256 * 1.875 / 1024) V is code 768 = 0x300.
    camera.setDACVoltage("VLL", 2.9375)
    assert (camera.readRegister(8), camera.readRegister(9)) == (0x00, 0x20 | 4 << 2 | 0x3)
    del camera.Vref
    camera.setDACVoltage("VLL", 2.9375)  # no Vref: code 0
    assert (camera.readRegister(8), camera.readRegister(9)) == (0x00, 0x20 | 4 << 2)


@pytest.mark.parametrize("name", ["vll", "Vll", "Vref", "VB4", ""])
def test_unknown_channel_names(camera, name):
    with pytest.raises(AttributeError, match="^No such channel$"):
        camera.setDACVoltage(name, 1.0)
    with pytest.raises(AttributeError, match="^No such channel$"):
        camera.getDACVoltage(name)


@pytest.mark.parametrize("volts", [100.0, -5.0, float("nan"), float("inf")])
def test_voltage_outside_the_dac_range_is_refused(camera, volts):
    with pytest.raises(SystemError, match=f"^{INVALID_VALUE}$"):
        camera.setDACVoltage("VLL", volts)


def test_get_dac_voltage_converts_the_stored_default(camera):
    # The default of channel 4 is the EEPROM word at 4 * 4 + 21 = 37.
    stored = (1 << 13) | (4 << 10) | 768
    assert camera.writeEnable(1) == 0
    try:
        camera.writeEeprom(37, stored & 0xFF)
        camera.writeEeprom(38, stored >> 8)
    finally:
        camera.writeEnable(0)
    assert camera.getDACVoltage("VLL") == pytest.approx(1.25 * (1 + 256 * 1.875 / 1024))
    camera.Vref = 2.0
    assert camera.getDACVoltage("VLL") == pytest.approx(2.9375)
    del camera.Vref
    assert camera.getDACVoltage("VLL") == 0.0


# ---- window of interest ----------------------------------------------------------

def test_set_roi_passes_width_and_height(camera, capsys):
    assert camera.setROI((0, 0, 639, 479)) is None
    assert camera.getProperty("WOI") == (0, 0, 640, 480)
    assert camera.getROI() == (0, 0, 639, 479)
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("roi, corrected", [
    ((0, 0, 640, 479), (0, 0, 643, 479)),      # right edge widened to a multiple of 4
    ((2, 10, 1500, 20), (0, 10, 1023, 20)),    # clipped to the sensor, left edge aligned
    ((0, 0, 447, 479), (0, 0, 447, 479)),      # off the central columns: result 3
])
def test_corrected_roi_is_reported(camera, capsys, roi, corrected):
    assert camera.setROI(roi) == corrected
    assert capsys.readouterr().out == "invalid ROI, corrected\n"


def test_roi_masks_round_trip(camera):
    assert camera.setROIMask(3, (100, 199)) == 0
    assert camera.getROIMask(3) == (100, 199)
    assert camera.setROIMask(3, (0, 0)) == 0  # an unused mask
    assert camera.getROIMask(3) == (0x3FF, -1)
    for index in (16, -1):
        with pytest.raises(SystemError, match=f"^{INVALID_VALUE}$"):
            camera.setROIMask(index, (0, 1))
        with pytest.raises(SystemError, match=f"^{INVALID_VALUE}$"):
            camera.getROIMask(index)


# ---- properties ------------------------------------------------------------------

# Every property that enumeration yields, with the Python type its value has.
ENUMERATED = [
    ("CameraClass", str), ("FirmwareVersion", int), ("SensorTapsBits", int),
    ("CameraTapsBits", int), ("LUTFlags", int), ("TriggerFlags", int),
    ("CharacteristicsFlags", int), ("BinningFlags", int), ("ROIFlags", int),
    ("BitmodeFlags", int), ("Resolution", tuple), ("PixelClock", float),
    ("MaxBitdepth", int), ("MaxExposure", float), ("MinExposure", float),
    ("NumberOfLUTs", int), ("LinePause", int), ("IVoltageOffsetL", int),
    ("IVoltageOffsetH", int), ("IVoltageSkim", int), ("LineHopping", int),
    ("Comp", float), ("WOI", tuple), ("NumberOfWOIMasks", int), ("MROI", int),
    ("TriggerMode", int), ("DigitalGain", int), ("ActiveLUT", int),
]


@pytest.mark.parametrize("name, kind", ENUMERATED)
def test_every_enumerated_property_converts(camera, name, kind):
    value = camera.getProperty(name)
    assert type(value) is kind, f"{name}: expected {kind.__name__}, came {value!r}"
    if kind is tuple:
        assert all(type(v) is int for v in value), value


def test_property_values(camera):
    assert camera.getProperty("Resolution") == (1024, 1024)
    assert camera.getProperty("resolution") == (1024, 1024)  # names ignore case
    assert camera.getProperty("NumberOfWOIMasks") == 16
    assert camera.getProperty("MinExposure") == pytest.approx(1e-5)
    assert camera.getProperty("MaxBitdepth") == 8
    assert camera.getProperty("PixelClock") == pytest.approx(40.0)
    # A string property gives the string.
    assert camera.getProperty("CameraClass") == "QS_Devoduz1"
    # The bit-mode mask of an 8-bit camera with a LUT has bit 31 set: unsigned.
    assert camera.getProperty("BitmodeFlags") == 0x80001201
    assert camera.getSerial() == camera.getProperty("Serial") == 1000


def test_get_property_errors(camera):
    with pytest.raises(AttributeError, match="^No such property$"):
        camera.getProperty("NoSuchThing")


def test_set_property_with_int(camera, capsys):
    assert camera.setProperty("AddrPreload", 1) == 0
    assert camera.getProperty("AddrPreload") == 32
    assert camera.setProperty("AddrPreload", 0) == 0
    assert camera.getProperty("AddrPreload") == 0
    assert capsys.readouterr().out == "got int property\n" * 2
    # An int is passed with the property's own type, so an array property
    # gets no element count and refuses it.
    with pytest.raises(SystemError, match=f"^{TYPE_MISMATCH}$"):
        camera.setProperty("WOI", 5)
    with pytest.raises(SystemError, match=f"^{UNKNOWN_PROPERTY}$"):
        camera.setProperty("NoSuchThing", 1)
    with pytest.raises(OverflowError):
        camera.setProperty("AddrPreload", 2 ** 40)


def test_set_property_with_float(camera, capsys):
    with pytest.raises(SystemError, match=f"^{READ_ONLY}$"):
        camera.setProperty("MinExposure", 2e-5)
    with pytest.raises(SystemError, match=f"^{TYPE_MISMATCH}$"):
        camera.setProperty("AddrPreload", 1.0)
    assert capsys.readouterr().out == "got float property\n" * 2


@pytest.mark.parametrize("value", ["1", b"1", None, (1,), [1.0]])
def test_set_property_refuses_other_types(camera, capsys, value):
    with pytest.raises(TypeError, match=r"^illegal type for setProperty\(\)$"):
        camera.setProperty("AddrPreload", value)
    assert capsys.readouterr().out == ""


# ---- registers, EEPROM, timing ---------------------------------------------------

def test_register_round_trip_and_out_of_range_registers(camera):
    assert camera.writeRegister(33, 0x1A3) == 0
    assert camera.readRegister(33) == 0xA3
    for reg in (64, -1, 1000):
        assert camera.readRegister(reg) == -921, reg
        assert camera.writeRegister(reg, 0) == -921, reg


def test_eeprom_addresses_beyond_the_eeprom(camera, capsys):
    assert 0 <= camera.readEeprom(2047) <= 255
    for addr in (2048, -1):
        with pytest.raises(SystemError, match=f"^{BAD_EEPROM_ADDRESS}$"):
            camera.readEeprom(addr)
    with pytest.raises(SystemError, match=f"^{BAD_EEPROM_ADDRESS}$"):
        camera.writeEeprom(2048, 0)
    assert capsys.readouterr().out == "Can not access EEPROM. Check WriteEnable!\n"


def test_timing_round_trip(camera):
    assert camera.setFrameTime(0.05) in (0, 1)
    assert camera.getFrameTime() == pytest.approx(0.05, rel=1e-3)
    assert camera.setExpTime(0.01) in (0, 1)
    assert camera.getExpTime() == pytest.approx(0.01, rel=1e-3)
    assert camera.calcReadoutDelay(1024, 1024) > 0


@pytest.mark.parametrize("width, height", [(-1, 1024), (1024, -5), (0, 10), (1025, 1024), (1024, 2**31 - 1),
                                           (2**31 - 1, 2**31 - 1)])
def test_readout_delay_of_a_window_outside_the_sensor_is_refused(camera, width, height):
    with pytest.raises(SystemError, match=f"^{INVALID_VALUE}$"):
        camera.calcReadoutDelay(width, height)


# ---- argument parsing -------------------------------------------------------------

@pytest.mark.parametrize("method, args", [
    ("reset", (1,)), ("isValid", (1,)), ("close", (1,)), ("getROI", (1,)),
    ("resetFactoryDefaults", (1,)),
    ("readRegister", ()), ("readRegister", ("4",)), ("readRegister", (1.5,)),
    ("writeRegister", (1,)), ("writeEeprom", (1, "2")), ("readEeprom", (None,)),
    ("setDACVoltage", ("VLL",)), ("setDACVoltage", ("VLL", "1.0")), ("setDACVoltage", (4, 1.0)),
    ("getDACVoltage", ()),
    ("setROI", (0, 0, 639, 479)), ("setROI", ((0, 0, 639),)), ("setROI", (("0", 0, 1, 1),)),
    ("setROIMask", (0, 1)), ("setROIMask", (0, (1,))), ("getROIMask", ()),
    ("setVurIza", ()), ("setVurIza", (1, 2.5)), ("setVurIza", (1, 2, "x")),
    ("setProperty", ("WOI",)), ("getProperty", (5,)), ("calcReadoutDelay", (1,)),
    ("setFrameTime", ("fast",)), ("setBitMode", ()),
])
def test_bad_arguments_raise_type_error(camera, method, args):
    with pytest.raises(TypeError):
        getattr(camera, method)(*args)


# ---- control wrappers --------------------------------------------------------------

UNSUPPORTED = "Error fffffca4 :Function or command unsupported"


def test_checked_and_unchecked_control_results(camera):
    assert camera.setCFR(1) == 0
    assert camera.getCFR() == 1
    with pytest.raises(SystemError, match=f"^{INVALID_VALUE}$"):
        camera.setCFR(2)
    # Gain and skim are not checked: a refused value comes back as the code.
    assert camera.setGain(1) == 0
    assert camera.readRegister(7) & 0x80 == 0x80
    assert camera.setGain(2) == -921
    assert camera.setSkim(2) == 0
    assert (camera.readRegister(7) >> 5) & 3 == 2
    assert camera.setSkim(3) == -921
    # Bit mode 9 is the doubled digital gain of an 8-bit camera; mode 2 is 10-bit only.
    assert camera.setBitMode(9) == 0
    assert camera.getProperty("DigitalGain") == 2
    with pytest.raises(SystemError, match=f"^{UNSUPPORTED}$"):
        camera.setBitMode(2)


def test_set_vuriza_passes_the_compression(camera):
    assert camera.setVurIza(0x8000, 0x8000, 50.0) == 0
    assert camera.getProperty("Comp") == pytest.approx(50.0, abs=0.5)
    assert camera.setVurIza(0) == 0  # defaults: second voltage 0, no compression
    assert camera.getProperty("Comp") == pytest.approx(0.0, abs=0.5)


def test_reset_keeps_the_camera_usable(camera):
    assert camera.reset() == 0
    assert camera.getROI() == (0, 0, 1023, 1023)


def test_factory_defaults_restore_the_eeprom(camera):
    factory = camera.readEeprom(512 + 37)
    camera.writeEnable(1)
    camera.writeEeprom(37, factory ^ 0xFF)
    camera.writeEnable(0)
    assert camera.readEeprom(37) == factory ^ 0xFF
    assert camera.resetFactoryDefaults() is None
    assert camera.readEeprom(37) == factory


def test_factory_defaults_failure(start_sim):
    port = start_sim("--model", "QS-D1024-80-CL-8", "--eeprom-stuck-busy")
    cam = kvcam.open(port)
    try:
        with pytest.raises(SystemError, match="^could not restore factory defaults$"):
            cam.resetFactoryDefaults()
    finally:
        cam.close()


def test_a_camera_behind_a_network_serial_server(start_sim):
    port = start_sim("--model", "QS-D1024-80-CL-8", "--tcp", "0")
    assert port.startswith("socket://127.0.0.1:")
    cam = kvcam.open(port)
    try:
        assert cam.isValid() == 1
        cam.writeRegister(32, 0x5A)
        assert cam.readRegister(32) == 0x5A
    finally:
        cam.close()
