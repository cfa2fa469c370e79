"""Control of Korvelt 1024-family Camera Link cameras from Python.

open() gives a Camera; "with kvcam.open(port) as cam:" closes it at the end of
the block. Failures of the camera library or of a serial port raise
CameraError, a SystemError whose message is the library's ("Error %x :%s": the
library code in hex and its message) and whose .code is the result itself, so
scripts tell errors apart without reading the text. Unknown DAC channels,
unknown properties and deleting a missing attribute raise AttributeError; bad
property values raise TypeError.
"""

from types import TracebackType
from typing import Optional, Tuple, Type, Union

class CameraError(SystemError):
    """A failure the camera library or a serial port reported, with the library's
    own message. .code is the result that caused it: the library code (negative
    for an error; 2 when open() found an invalid header), or the result of
    openPort, closePort, readByte or writeByte."""

    code: int

class Camera:
    """An open camera. Attributes may be stored on it freely; "Vref" (volts,
    default 1.25) is the reference of the DAC voltage conversions.
    Dropping the last reference closes the camera if "close" was not called;
    as a context manager it is closed at the end of the "with" block."""

    Vref: float

    def __enter__(self) -> Camera:
        """The camera itself, for "with kvcam.open(port) as cam:"."""
    def __exit__(self, exc_type: Optional[Type[BaseException]], exc: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        """Closes the camera; an exception from the block passes on."""
    def reset(self) -> int:
        """Resets the camera; the library result (not checked)."""
    def resetFactoryDefaults(self) -> None:
        """Restores the factory configuration; CameraError "could not restore factory defaults" on failure."""
    def setDACVoltage(self, channel: str, volts: float) -> int:
        """Sets DAC channel "VSH", "VB1", "VB2", "VB3", "VLL" or "VGO" (case-sensitive) to volts, against Vref."""
    def getDACVoltage(self, channel: str) -> float:
        """Stored default voltage of a DAC channel in volts, against Vref."""
    def close(self) -> None:
        """Closes the camera and its port; a second close does nothing."""
    def readRegister(self, register: int) -> int:
        """Register value 0..255, or a negative library code."""
    def readEeprom(self, address: int) -> int:
        """EEPROM byte 0..255."""
    def writeRegister(self, register: int, value: int) -> int:
        """Writes the low 8 bits; 0 or a negative library code."""
    def writeEnable(self, on: int) -> int:
        """Enables (1) or disables (0) EEPROM writing."""
    def writeEeprom(self, address: int, value: int) -> int:
        """Writes one EEPROM byte (after writeEnable(1))."""
    def isValid(self) -> int:
        """1 when the camera opened with a valid header, else 0."""
    def setBitMode(self, mode: int) -> int:
        """Output bit mode 0, 2, 9, 12 or 31, as the camera's BitmodeFlags offer them."""
    def setCFR(self, on: int) -> int:
        """Constant frame rate on (1) or off (0)."""
    def getCFR(self) -> int:
        """Constant frame rate: 1 on, 0 off."""
    def setGain(self, gain: int) -> int:
        """High gain on (1) or off (0); the library result (not checked)."""
    def setSkim(self, mode: int) -> int:
        """Skimming mode 0 (off), 1 or 2; the library result (not checked)."""
    def getFrameTime(self) -> float:
        """Frame time in seconds."""
    def setFrameTime(self, seconds: float) -> int:
        """Sets the frame time in seconds; 0, or a positive note when the value was corrected."""
    def getExpTime(self) -> float:
        """Exposure time in seconds."""
    def setExpTime(self, seconds: float) -> int:
        """Sets the exposure time in seconds; 1 when the frame time was raised to fit it."""
    def getROI(self) -> Tuple[int, int, int, int]:
        """Window as inclusive corners (x0, y0, x1, y1)."""
    def setROI(self, roi: Tuple[int, int, int, int]) -> Union[None, Tuple[int, int, int, int]]:
        """Sets the window from inclusive corners; None, or the corrected window."""
    def getROIMask(self, index: int) -> Tuple[int, int]:
        """Start and end line of window mask 0..15."""
    def setROIMask(self, index: int, mask: Tuple[int, int]) -> int:
        """Sets window mask 0..15 to (start, end) lines."""
    def setVurIza(self, mode: int, volt2: int = 0, compression: float = 0.0) -> int:
        """VurIza at DAC word mode (0: off); a compression above 0 (percent, up to 100) gives VurIza2 with a second DAC word volt2."""
    def getSerial(self) -> int:
        """The camera's serial number (a negative library code when it cannot be read)."""
    def setProperty(self, name: str, value: Union[int, float]) -> int:
        """Sets a named property (case ignored) from an int or a float; the library result."""
    def getProperty(self, name: str) -> Union[int, float, str, Tuple[int, ...]]:
        """Value of a named property (case ignored): int, float, str, or a tuple of ints."""
    def calcReadoutDelay(self, width: int, height: int) -> float:
        """Readout time in seconds of a window of the given size."""

def open(port: str, force: int = 0) -> Camera:
    """opens camera and returns a camera object
"""
def openPort(port: str) -> int:
    """Opens a serial port for raw byte access; CameraError "could not open port"."""
def closePort(port: int) -> int:
    """Closes a port from openPort; CameraError "failed closing port"."""
def readByte(port: int) -> int:
    """One byte within 100 ms; CameraError "COM error %d" otherwise."""
def writeByte(port: int, value: int) -> int:
    """Sends the low byte of value; 1 on success."""
def listPorts() -> list[str]:
    """List all available camera ports
Returns a Python list of all available camera port names (string)"""
