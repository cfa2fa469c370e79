// Raw byte access to serial ports for diagnostics, straight through comio.
#include "kvcam_module.h"

#include "comio.h"
#include "library_lock.h"

#include <string>

namespace kvcam {
namespace {

// The wait readByte gives ReadComWait for its one byte, in milliseconds, as readByte's doc string
// promises.
constexpr int kReadTimeoutMs = 100;

PyObject *raiseComError(int result) { return raiseCameraError(result, "COM error " + std::to_string(result)); }

}  // namespace

PyObject *openPort(PyObject *, PyObject *args) {
    const char *name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    std::string path(name);
    int port = libraryCall([&] { return OpenCom(path.c_str()); });
    // Only -1 counts as failure here; any other result is handed back as the port number.
    if (port == -1) return raiseCameraError(port, "could not open port");
    return PyLong_FromLong(port);
}

PyObject *closePort(PyObject *, PyObject *args) {
    int port;
    if (!PyArg_ParseTuple(args, "i", &port)) return nullptr;
    int r = libraryCall([port] { return CloseCom(port); });
    // A zero from CloseCom is the failure case, so a successful close returns CloseCom's non-zero
    // result.
    if (r == 0) return raiseCameraError(r, "failed closing port");
    return PyLong_FromLong(r);
}

PyObject *readByte(PyObject *, PyObject *args) {
    int port;
    if (!PyArg_ParseTuple(args, "i", &port)) return nullptr;
    unsigned char byte = 0;
    int r = libraryCall([&] { return ReadComWait(port, &byte, 1, kReadTimeoutMs); });
    // Any result other than exactly one byte read raises, with that result as .code.
    if (r != 1) return raiseComError(r);
    return PyLong_FromLong(byte);
}

PyObject *writeByte(PyObject *, PyObject *args) {
    int port, value;
    if (!PyArg_ParseTuple(args, "ii", &port, &value)) return nullptr;
    // Only the low eight bits are sent: a value of 0x1FF goes out as 0xFF.
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    int r = libraryCall([&] { return WriteCom(port, &byte, 1); });
    if (r != 1) return raiseComError(r);
    return PyLong_FromLong(r);
}

}  // namespace kvcam
