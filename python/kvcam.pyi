"""Control of Korvelt 1024-family Camera Link cameras from Python.

Library failures raise SystemError with "Error %x :%s" (the library code in hex
and its message); unknown DAC channels, unknown properties and deleting a
missing attribute raise AttributeError; bad property values raise TypeError.
"""

from typing import Tuple, Union

class Camera:
    """An open camera. Attributes may be stored on it freely; "Vref" (volts,
    default 1.25) is the reference of the DAC voltage conversions.
    Dropping the last reference closes the camera if "close" was not called."""

    Vref: float

    def reset(self) -> int:
        """Resets the camera; the library result (not checked)."""
    def resetFactoryDefaults(self) -> None:
        """Restores the factory configuration; SystemError on failure."""
    def setDACVoltage(self, channel: str, volts: float) -> int:
        """Sets DAC channel "VSH", "VB1", "VB2", "VB3", "VLL" or "VGO" (case-sensitive)."""
    def getDACVoltage(self, channel: str) -> float:
        """Stored default voltage of a DAC channel."""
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
    def setBitMode(self, mode: int) -> int: ...
    def setCFR(self, on: int) -> int: ...
    def getCFR(self) -> int: ...
    def setGain(self, gain: int) -> int: ...
    def setSkim(self, mode: int) -> int: ...
    def getFrameTime(self) -> float:
        """Frame time in seconds."""
    def setFrameTime(self, seconds: float) -> int: ...
    def getExpTime(self) -> float:
        """Exposure time in seconds."""
    def setExpTime(self, seconds: float) -> int: ...
    def getROI(self) -> Tuple[int, int, int, int]:
        """Window as inclusive corners (x0, y0, x1, y1)."""
    def setROI(self, roi: Tuple[int, int, int, int]) -> Union[None, Tuple[int, int, int, int]]:
        """Sets the window from inclusive corners; None, or the corrected window."""
    def getROIMask(self, index: int) -> Tuple[int, int]: ...
    def setROIMask(self, index: int, mask: Tuple[int, int]) -> int: ...
    def setVurIza(self, mode: int, volt2: int = 0, compression: float = 0.0) -> int: ...
    def getSerial(self) -> int: ...
    def setProperty(self, name: str, value: Union[int, float]) -> int: ...
    def getProperty(self, name: str) -> Union[int, float, str, Tuple[int, ...]]: ...
    def calcReadoutDelay(self, width: int, height: int) -> float:
        """Readout time in seconds of a window of the given size."""

def open(port: str, force: int = 0) -> Camera:
    """opens camera and returns a camera object
"""
def openPort(port: str) -> int:
    """Opens a serial port for raw byte access; SystemError "could not open port"."""
def closePort(port: int) -> int: ...
def readByte(port: int) -> int:
    """One byte within 100 ms; SystemError "COM error %d" otherwise."""
def writeByte(port: int, value: int) -> int:
    """Sends the low byte of value; 1 on success."""
def listPorts() -> list[str]:
    """List all available camera ports
Returns a Python list of all available camera port names (string)"""
