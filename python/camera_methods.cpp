// The methods of kvcam.Camera: each parses its arguments, makes one library
// call with the camera handle, and turns the result into a value or an
// exception.
#include "kvcam_module.h"

#include <climits>

#include "camctl.h"
#include "conversions.h"
#include "library_lock.h"

namespace kvcam {
namespace {

// Runs `call` with the camera handle as a library call (interpreter lock
// released, library lock held). The handle is read under the library lock,
// which "close" holds while it frees the camera, so a close on another thread
// can never free it between the read and the call. A closed camera answers
// like a port that is not open.
template <class Call>
auto withHandle(PyObject *self, Call call) -> decltype(call(nullptr)) {
    // The cast takes self to be a CameraObject; the table at the end of this file is the method
    // table of CameraType.
    auto *cam = reinterpret_cast<CameraObject *>(self);
    using Result = decltype(call(nullptr));
    // Result is the lambda's return type: int for most calls and float for the time readers. The
    // closed code is cast to it, so a closed camera gives -1019 from an int call and -1019.0f from
    // a float call, which checkedFloat turns back into code -1019.
    return libraryCall([&]() -> Result {
        // The handle is read here, inside the locked call rather than before it, so the value
        // tested for null is the one passed to the library.
        void *h = cam->handle;
        if (h == nullptr) return static_cast<Result>(kClosedCode);
        return call(h);
    });
}

// A library result that raises on a negative code.
PyObject *checkedInt(int r) { return r < 0 ? raiseLibraryError(r) : PyLong_FromLong(r); }

// A float result below 0 carries a negative code (truncated toward zero).
PyObject *checkedFloat(float f) {
    // Example: -1019.0f is above INT_MIN and truncates to -1019. A value at or below INT_MIN,
    // minus infinity included, is reported as INT_MIN, because converting it to int would be
    // undefined. A NaN fails the test f < 0 and comes back as a float.
    if (f < 0.0f) return raiseLibraryError(f > static_cast<float>(INT_MIN) ? static_cast<int>(f) : INT_MIN);
    return PyFloat_FromDouble(f);
}

// Passes the library result on as a Python int, negative codes and the closed-camera code -1019
// included, so the script must check it.
PyObject *uncheckedInt(int r) { return PyLong_FromLong(r); }

// Channel number for a DAC channel name; false with AttributeError set.
bool lookupChannel(const char *name, unsigned *channel) {
    // dacChannel compares names exactly, so "vsh" misses and raises AttributeError before any
    // library call.
    auto ch = dacChannel(name);
    if (!ch) {
        PyErr_SetString(PyExc_AttributeError, "No such channel");
        return false;
    }
    *channel = *ch;
    return true;
}

PyObject *reset(PyObject *self, PyObject *) {
    // Registered as METH_NOARGS, so Python itself refuses arguments; the reset result is returned
    // unchecked.
    return uncheckedInt(withHandle(self, [](void *h) { return kvResetCamera(h); }));
}

PyObject *resetFactoryDefaults(PyObject *self, PyObject *args) {
    // The empty format refuses any argument, which METH_VARARGS alone would let through.
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    int r = withHandle(self, [](void *h) { return kvRestoreDefault(h); });
    // Unlike raiseLibraryError, this raises with a fixed message, while still carrying r as the
    // code.
    if (r < 0) return raiseCameraError(r, "could not restore factory defaults");
    Py_RETURN_NONE;
}

PyObject *setDACVoltage(PyObject *self, PyObject *args) {
    const char *name;
    float volts;
    if (!PyArg_ParseTuple(args, "sf", &name, &volts)) return nullptr;
    unsigned channel;
    if (!lookupChannel(name, &channel)) return nullptr;
    double vref;
    unsigned code = 0;  // without a "Vref" attribute the code is 0
    // cameraVref returns false both when Vref is missing and when it is not a number, and only the
    // second case leaves an exception set. Example: volts 1.25 against vref 1.25 is step 512,
    // which gives the word 512 << 6 = 32768. Volts far enough from vref give 0xFFFFFFFF, which
    // goes to kvSetDAC unchanged.
    if (cameraVref(self, &vref))
        code = dacCodeFromVolts(volts, vref);
    else if (PyErr_Occurred())
        return nullptr;
    // The lambda captures channel and code by reference; withHandle runs it before returning,
    // while both are still alive.
    return checkedInt(withHandle(self, [&](void *h) { return kvSetDAC(h, channel, code); }));
}

PyObject *getDACVoltage(PyObject *self, PyObject *args) {
    const char *name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    unsigned channel;
    if (!lookupChannel(name, &channel)) return nullptr;
    // The library returns the stored default word for the channel. A negative result is an error
    // code and is raised before any conversion to volts.
    int code = withHandle(self, [&](void *h) { return kvReadDACDefaults(h, static_cast<int>(channel)); });
    if (code < 0) return raiseLibraryError(code);
    double vref;
    // Example: word 32768 against vref 1.25 gives ((512 - 512) * 1.875 / 1024 + 1) * 1.25 = 1.25
    // volts.
    if (cameraVref(self, &vref)) return PyFloat_FromDouble(voltsFromDacCode(code, vref));
    if (PyErr_Occurred()) return nullptr;
    return PyFloat_FromDouble(0.0);  // no "Vref" attribute: no voltage
}

PyObject *close(PyObject *self, PyObject *args) {
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    // The result of closeCamera is dropped, so close returns None even when the library close
    // fails and the handle is kept. On an already closed camera, closeCamera returns 0 without a
    // library call.
    closeCamera(reinterpret_cast<CameraObject *>(self));
    Py_RETURN_NONE;
}

// A camera as a context manager: "with kvcam.open(port) as cam:" closes it
// when the block ends, also when it ends by an exception, which passes on.
PyObject *enterBlock(PyObject *self, PyObject *) { return Py_NewRef(self); }

PyObject *exitBlock(PyObject *self, PyObject *args) {
    PyObject *type, *value, *traceback;
    // Exactly three arguments are required, as Python passes them to __exit__; none of them is
    // used.
    if (!PyArg_UnpackTuple(args, "__exit__", 3, 3, &type, &value, &traceback)) return nullptr;
    closeCamera(reinterpret_cast<CameraObject *>(self));
    // Returning None, a false value, lets an exception from the with block propagate after the
    // close.
    Py_RETURN_NONE;
}

PyObject *readRegister(PyObject *self, PyObject *args) {
    int reg;
    if (!PyArg_ParseTuple(args, "i", &reg)) return nullptr;
    // Unchecked: a negative library code, or -1019 for a closed camera, comes back as a plain int.
    return uncheckedInt(withHandle(self, [&](void *h) { return kvReadReg(h, reg); }));
}

PyObject *readEeprom(PyObject *self, PyObject *args) {
    int addr;
    if (!PyArg_ParseTuple(args, "i", &addr)) return nullptr;
    // A negative address becomes a huge one, which the library refuses.
    return checkedInt(withHandle(self, [&](void *h) { return kvReadEeprom(h, static_cast<unsigned>(addr)); }));
}

PyObject *writeRegister(PyObject *self, PyObject *args) {
    int reg, value;
    if (!PyArg_ParseTuple(args, "ii", &reg, &value)) return nullptr;
    // As in readRegister, the result goes back unchecked, so the script sees 0 or a negative code.
    return uncheckedInt(withHandle(self, [&](void *h) { return kvWriteReg(h, reg, value); }));
}

PyObject *writeEnable(PyObject *self, PyObject *args) {
    int on;
    if (!PyArg_ParseTuple(args, "i", &on)) return nullptr;
    // Any nonzero on is passed to the library as given; only a negative result raises.
    return checkedInt(withHandle(self, [&](void *h) { return kvEepromWriteEnable(h, on); }));
}

PyObject *writeEeprom(PyObject *self, PyObject *args) {
    int addr, value;
    if (!PyArg_ParseTuple(args, "ii", &addr, &value)) return nullptr;
    int r = withHandle(self, [&](void *h) {
        // A negative addr or value converts to a large unsigned number and reaches the library as
        // such.
        return kvWriteEeprom(h, static_cast<unsigned>(addr), static_cast<unsigned>(value));
    });
    if (r < 0) {
        // The hint goes to sys.stdout through PySys_WriteStdout; the library code is then raised
        // as CameraError.
        PySys_WriteStdout("Can not access EEPROM. Check WriteEnable!\n");
        return raiseLibraryError(r);
    }
    return PyLong_FromLong(r);
}

PyObject *isValid(PyObject *self, PyObject *) {
    // Reads the flag without the library lock. Bit 0 is set by newCamera for a valid open and
    // cleared by a successful close, so the result is 1 or 0.
    return PyLong_FromLong(reinterpret_cast<CameraObject *>(self)->flags & kFlagValid);
}

PyObject *setBitMode(PyObject *self, PyObject *args) {
    int mode;
    if (!PyArg_ParseTuple(args, "i", &mode)) return nullptr;
    // A negative mode converts to a large unsigned value; whether it is accepted is left to the
    // library.
    return checkedInt(withHandle(self, [&](void *h) { return kvSetBitMode(h, static_cast<unsigned>(mode)); }));
}

PyObject *setCFR(PyObject *self, PyObject *args) {
    int value;
    if (!PyArg_ParseTuple(args, "i", &value)) return nullptr;
    return checkedInt(withHandle(self, [&](void *h) { return kvSetCFR(h, static_cast<unsigned>(value)); }));
}

PyObject *getCFR(PyObject *self, PyObject *) {
    // A negative reading is raised as CameraError; otherwise the int is returned.
    return checkedInt(withHandle(self, [](void *h) { return kvReadCFR(h); }));
}

PyObject *setGain(PyObject *self, PyObject *args) {
    int value;
    if (!PyArg_ParseTuple(args, "i", &value)) return nullptr;
    // A negative gain converts to unsigned, and the result comes back unchecked.
    return uncheckedInt(withHandle(self, [&](void *h) { return kvSetGain(h, static_cast<unsigned>(value)); }));
}

PyObject *setSkim(PyObject *self, PyObject *args) {
    int mode;
    if (!PyArg_ParseTuple(args, "i", &mode)) return nullptr;
    // Unlike setGain, mode is passed as a signed int; the result still comes back unchecked.
    return uncheckedInt(withHandle(self, [&](void *h) { return kvSetSkim(h, mode); }));
}

PyObject *getFrameTime(PyObject *self, PyObject *) {
    // A closed camera yields -1019.0f here, which checkedFloat raises as code -1019.
    return checkedFloat(withHandle(self, [](void *h) { return kvReadFrameTime(h); }));
}

PyObject *setFrameTime(PyObject *self, PyObject *args) {
    float seconds;
    if (!PyArg_ParseTuple(args, "f", &seconds)) return nullptr;
    // A positive result is a note that the frame time was corrected and is returned as an int;
    // only a negative result raises.
    return checkedInt(withHandle(self, [&](void *h) { return kvSetFrameTime(h, seconds); }));
}

PyObject *getExpTime(PyObject *self, PyObject *) {
    return checkedFloat(withHandle(self, [](void *h) { return kvReadExposureTime(h); }));
}

PyObject *setExpTime(PyObject *self, PyObject *args) {
    float seconds;
    if (!PyArg_ParseTuple(args, "f", &seconds)) return nullptr;
    // A result of 1 means the frame time was raised to fit the exposure; a negative result raises.
    return checkedInt(withHandle(self, [&](void *h) { return kvSetExposureTime(h, seconds); }));
}

PyObject *getROI(PyObject *self, PyObject *) {
    // Zero-initialised, so every field is defined even where the library leaves it unwritten.
    WOI w{};
    int r = withHandle(self, [&](void *h) { return kvReadWOI(h, &w); });
    if (r < 0) return raiseLibraryError(r);
    auto c = cornersFromWindow(w);
    // Example: x 0 with width 640 gives x1 = 639. A corner past the int range cannot be returned
    // and is raised as an invalid value.
    if (!c) return raiseLibraryError(KV_ERR_INVALID_VALUE);
    return Py_BuildValue("(iiii)", c->x0, c->y0, c->x1, c->y1);
}

PyObject *setROI(PyObject *self, PyObject *args) {
    int x0, y0, x1, y1;
    if (!PyArg_ParseTuple(args, "(iiii)", &x0, &y0, &x1, &y1)) return nullptr;
    // Example: corners (0, 0, 639, 479) give x 0, y 0, width 640, height 480. Reversed corners
    // give a width or height of zero or less; that is not refused here and goes to the library.
    auto w = windowFromCorners(x0, y0, x1, y1);
    if (!w) return raiseLibraryError(KV_ERR_INVALID_VALUE);
    int r = withHandle(self, [&](void *h) { return kvSetWOI(h, &*w); });
    if (r < 0) return raiseLibraryError(r);
    // A result of 0 means the window was taken as given; a positive result means the camera
    // corrected it.
    if (r == 0) Py_RETURN_NONE;
    // The camera took a corrected window: tell the script which one.
    PySys_WriteStdout("invalid ROI, corrected\n");
    // getROI reads the window back in its own library call, so the lock is released between the
    // set and the read. getROI ignores its argument, so null is passed.
    return getROI(self, nullptr);
}

PyObject *getROIMask(PyObject *self, PyObject *args) {
    int index;
    if (!PyArg_ParseTuple(args, "i", &index)) return nullptr;
    int first = 0, second = 0;
    // Both lines start at 0, and they are returned only when r is not negative.
    int r = withHandle(self, [&](void *h) { return kvReadWindowMask(h, index, &first, &second); });
    if (r < 0) return raiseLibraryError(r);
    return Py_BuildValue("(ii)", first, second);
}

PyObject *setROIMask(PyObject *self, PyObject *args) {
    int index, first, second;
    // The format i(ii) requires the mask to be a sequence of exactly two ints.
    if (!PyArg_ParseTuple(args, "i(ii)", &index, &first, &second)) return nullptr;
    return checkedInt(withHandle(self, [&](void *h) { return kvSetWindowMask(h, index, first, second); }));
}

PyObject *setVurIza(PyObject *self, PyObject *args) {
    int mode, volt2 = 0;
    float compression = 0.0f;
    // volt2 and compression are optional and keep 0 and 0.0 when left out, so setVurIza(mode)
    // passes only the mode.
    if (!PyArg_ParseTuple(args, "i|if", &mode, &volt2, &compression)) return nullptr;
    return checkedInt(withHandle(self, [&](void *h) { return kvSetVurIza2(h, mode, volt2, compression); }));
}

PyObject *calcReadoutDelay(PyObject *self, PyObject *args) {
    int width, height;
    if (!PyArg_ParseTuple(args, "ii", &width, &height)) return nullptr;
    // A negative readout time carries an error code and is raised, as in getFrameTime.
    return checkedFloat(withHandle(self, [&](void *h) { return kvCalcReadoutDelay(h, width, height); }));
}

}  // namespace

// Table order is the order scripts see in dir(). Each doc string is the one
// of kvcam.pyi, after the signature that help() and inspect show; a test
// holds the two together.
PyMethodDef cameraMethods[] = {
    {"__enter__", enterBlock, METH_NOARGS,
     "__enter__($self, /)\n"
     "--\n"
     "\n"
     "The camera itself, for \"with kvcam.open(port) as cam:\"."},
    {"__exit__", exitBlock, METH_VARARGS,
     "__exit__($self, exc_type, exc, traceback, /)\n"
     "--\n"
     "\n"
     "Closes the camera; an exception from the block passes on."},
    {"reset", reset, METH_NOARGS,
     "reset($self, /)\n"
     "--\n"
     "\n"
     "Resets the camera; the library result (not checked)."},
    {"resetFactoryDefaults", resetFactoryDefaults, METH_VARARGS,
     "resetFactoryDefaults($self, /)\n"
     "--\n"
     "\n"
     "Restores the factory configuration; CameraError \"could not restore factory defaults\" on failure."},
    {"setDACVoltage", setDACVoltage, METH_VARARGS,
     "setDACVoltage($self, channel, volts, /)\n"
     "--\n"
     "\n"
     "Sets DAC channel \"VSH\", \"VB1\", \"VB2\", \"VB3\", \"VLL\" or \"VGO\" (case-sensitive) to volts, against Vref."},
    {"getDACVoltage", getDACVoltage, METH_VARARGS,
     "getDACVoltage($self, channel, /)\n"
     "--\n"
     "\n"
     "Stored default voltage of a DAC channel in volts, against Vref."},
    {"close", close, METH_VARARGS,
     "close($self, /)\n"
     "--\n"
     "\n"
     "Closes the camera and its port; a second close does nothing."},
    {"readRegister", readRegister, METH_VARARGS,
     "readRegister($self, register, /)\n"
     "--\n"
     "\n"
     "Register value 0..255, or a negative library code."},
    {"readEeprom", readEeprom, METH_VARARGS,
     "readEeprom($self, address, /)\n"
     "--\n"
     "\n"
     "EEPROM byte 0..255."},
    {"writeRegister", writeRegister, METH_VARARGS,
     "writeRegister($self, register, value, /)\n"
     "--\n"
     "\n"
     "Writes the low 8 bits; 0 or a negative library code."},
    {"writeEnable", writeEnable, METH_VARARGS,
     "writeEnable($self, on, /)\n"
     "--\n"
     "\n"
     "Enables (1) or disables (0) EEPROM writing."},
    {"writeEeprom", writeEeprom, METH_VARARGS,
     "writeEeprom($self, address, value, /)\n"
     "--\n"
     "\n"
     "Writes one EEPROM byte (after writeEnable(1))."},
    {"isValid", isValid, METH_NOARGS,
     "isValid($self, /)\n"
     "--\n"
     "\n"
     "1 when the camera opened with a valid header, else 0."},
    {"setBitMode", setBitMode, METH_VARARGS,
     "setBitMode($self, mode, /)\n"
     "--\n"
     "\n"
     "Output bit mode 0, 2, 9, 12 or 31, as the camera's BitmodeFlags offer them."},
    {"setCFR", setCFR, METH_VARARGS,
     "setCFR($self, on, /)\n"
     "--\n"
     "\n"
     "Constant frame rate on (1) or off (0)."},
    {"getCFR", getCFR, METH_NOARGS,
     "getCFR($self, /)\n"
     "--\n"
     "\n"
     "Constant frame rate: 1 on, 0 off."},
    {"setGain", setGain, METH_VARARGS,
     "setGain($self, gain, /)\n"
     "--\n"
     "\n"
     "High gain on (1) or off (0); the library result (not checked)."},
    {"setSkim", setSkim, METH_VARARGS,
     "setSkim($self, mode, /)\n"
     "--\n"
     "\n"
     "Skimming mode 0 (off), 1 or 2; the library result (not checked)."},
    {"getFrameTime", getFrameTime, METH_NOARGS,
     "getFrameTime($self, /)\n"
     "--\n"
     "\n"
     "Frame time in seconds."},
    {"setFrameTime", setFrameTime, METH_VARARGS,
     "setFrameTime($self, seconds, /)\n"
     "--\n"
     "\n"
     "Sets the frame time in seconds; 0, or a positive note when the value was corrected."},
    {"getExpTime", getExpTime, METH_NOARGS,
     "getExpTime($self, /)\n"
     "--\n"
     "\n"
     "Exposure time in seconds."},
    {"setExpTime", setExpTime, METH_VARARGS,
     "setExpTime($self, seconds, /)\n"
     "--\n"
     "\n"
     "Sets the exposure time in seconds; 1 when the frame time was raised to fit it."},
    {"getROI", getROI, METH_NOARGS,
     "getROI($self, /)\n"
     "--\n"
     "\n"
     "Window as inclusive corners (x0, y0, x1, y1)."},
    {"setROI", setROI, METH_VARARGS,
     "setROI($self, roi, /)\n"
     "--\n"
     "\n"
     "Sets the window from inclusive corners; None, or the corrected window."},
    {"getROIMask", getROIMask, METH_VARARGS,
     "getROIMask($self, index, /)\n"
     "--\n"
     "\n"
     "Start and end line of window mask 0..15."},
    {"setROIMask", setROIMask, METH_VARARGS,
     "setROIMask($self, index, mask, /)\n"
     "--\n"
     "\n"
     "Sets window mask 0..15 to (start, end) lines."},
    {"setVurIza", setVurIza, METH_VARARGS,
     "setVurIza($self, mode, volt2=0, compression=0.0, /)\n"
     "--\n"
     "\n"
     "VurIza at DAC word mode (0: off); a compression above 0 (percent, up to 100) gives VurIza2 with a second DAC word volt2."},
    {"getSerial", getSerial, METH_NOARGS,
     "getSerial($self, /)\n"
     "--\n"
     "\n"
     "The camera's serial number (a negative library code when it cannot be read)."},
    {"setProperty", setProperty, METH_VARARGS,
     "setProperty($self, name, value, /)\n"
     "--\n"
     "\n"
     "Sets a named property (case ignored) from an int or a float; the library result."},
    {"getProperty", getProperty, METH_VARARGS,
     "getProperty($self, name, /)\n"
     "--\n"
     "\n"
     "Value of a named property (case ignored): int, float, str, or a tuple of ints."},
    {"calcReadoutDelay", calcReadoutDelay, METH_VARARGS,
     "calcReadoutDelay($self, width, height, /)\n"
     "--\n"
     "\n"
     "Readout time in seconds of a window of the given size."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace kvcam
