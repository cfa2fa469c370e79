// Library and port results as Python exceptions: kvcam.CameraError, a
// SystemError that carries the result code.
#include "kvcam_module.h"

#include <cstdio>
#include <string>

#include "camctl.h"
#include "library_lock.h"

namespace kvcam {

PyObject *CameraError = nullptr;

bool addCameraError(PyObject *module) {
    CameraError = PyErr_NewExceptionWithDoc(
        "kvcam.CameraError",
        "A failure the camera library or a serial port reported, with the library's\n"
        "own message. .code is the result that caused it: the library code (negative\n"
        "for an error; 2 when open() found an invalid header), or the result of\n"
        "openPort, closePort, readByte or writeByte.",
        PyExc_SystemError, nullptr);
    if (CameraError == nullptr) return false;
    Py_INCREF(CameraError);  // the module's reference; ours stays for the process
    if (PyModule_AddObject(module, "CameraError", CameraError) < 0) {
        Py_DECREF(CameraError);
        return false;
    }
    return true;
}

PyObject *raiseCameraError(int code, const std::string &message) {
    PyObject *text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
    if (text == nullptr) return nullptr;
    PyObject *error = PyObject_CallOneArg(CameraError, text);
    Py_DECREF(text);
    if (error == nullptr) return nullptr;
    PyObject *value = PyLong_FromLong(code);
    if (value == nullptr || PyObject_SetAttrString(error, "code", value) < 0) {
        Py_XDECREF(value);
        Py_DECREF(error);
        return nullptr;
    }
    Py_DECREF(value);
    PyErr_SetObject(CameraError, error);
    Py_DECREF(error);
    return nullptr;
}

PyObject *raiseLibraryError(int code) {
    // The code goes out as its 32-bit pattern in hex (-1018 reads "fffffc06").
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
    return raiseCameraError(code, std::string("Error ") + hex + " :" + libraryErrorText(code));
}

}  // namespace kvcam
