#!/usr/bin/env python3
"""Lists the serial ports, opens a camera and prints its properties.

    list_properties.py [PORT]

Without PORT a simulated camera is started with kvsim (found through $KVSIM or
in the build tree next to the kvcam module) and stopped again at the end.
"""

import os
import subprocess
import sys
from pathlib import Path

import kvcam

PROPERTIES = [
    "CameraClass", "TypeCode", "Serial", "FirmwareVersion", "Resolution", "PixelClock",
    "MaxBitdepth", "BitmodeFlags", "SensorTapsBits", "CameraTapsBits", "LUTFlags",
    "NumberOfLUTs", "ActiveLUT", "TriggerFlags", "TriggerMode", "CharacteristicsFlags",
    "BinningFlags", "ROIFlags", "WOI", "MROI", "NumberOfWOIMasks", "LinePause",
    "LineHopping", "MinExposure", "MaxExposure", "Comp", "DigitalGain",
    "IVoltageOffsetL", "IVoltageOffsetH", "IVoltageSkim",
]


def start_simulator():
    exe = os.environ.get("KVSIM") or str(Path(kvcam.__file__).resolve().parent.parent / "bin" / "kvsim")
    sim = subprocess.Popen([exe, "--model", "QS-D1024-80-CL-8"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    return sim, sim.stdout.readline().strip()


def main():
    print("Ports:", ", ".join(kvcam.listPorts()) or "(none)")
    sim = None
    if len(sys.argv) > 1:
        port = sys.argv[1]
    else:
        sim, port = start_simulator()
        print("Simulated camera on", port)
    try:
        cam = kvcam.open(port)
        print("Valid header:", bool(cam.isValid()))
        for name in PROPERTIES:
            try:
                value = cam.getProperty(name)
            except (SystemError, AttributeError) as err:
                value = f"({err})"
            if name.endswith("Flags") and isinstance(value, int):
                value = f"{value:#x}"
            print(f"  {name:22} {value}")
        x0, y0, x1, y1 = cam.getROI()
        print(f"ROI ({x0}, {y0})-({x1}, {y1}), exposure {cam.getExpTime() * 1e3:.3f} ms, "
              f"frame {cam.getFrameTime() * 1e3:.3f} ms")
        cam.close()
    finally:
        if sim is not None:
            sim.terminate()
            sim.wait()


if __name__ == "__main__":
    main()
