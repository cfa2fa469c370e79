// Internals of the kvcam module shared by its source files: the Camera object
// record and the helpers that turn library results into Python exceptions.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

namespace kvcam {

// One kvcam.Camera object.
struct CameraObject {
    PyObject_HEAD
    void *handle;         // camera handle from kvOpenCamera; null once closed
    int flags;            // bit 0: the open returned 0 (valid camera)
    PyObject *attributes; // attribute dictionary, created on the first store
};

constexpr int kFlagValid = 0x1;

extern PyTypeObject CameraType;

// The method table of kvcam.Camera (camera_methods.cpp).
extern PyMethodDef cameraMethods[];

// A new Camera object for an open camera handle, with "Vref" = 1.25; it owns
// the handle from then on. Null with an exception set on failure (the camera
// is closed then).
PyObject *newCamera(void *handle, bool valid);

// Closes the camera of `self` unless it is closed already. Returns the
// library's result, 0 when there was nothing to close.
int closeCamera(CameraObject *self);

// kvcam.CameraError, a subclass of SystemError: what the module raises for a
// failure the camera library or the port layer reports. Its instances carry
// the result that caused them as `.code`. Made by addCameraError.
extern PyObject *CameraError;

// Creates kvcam.CameraError and adds it to `module`; false with an exception
// set on failure.
bool addCameraError(PyObject *module);

// Raises CameraError with `message` (exactly as given) and `code`, and
// returns null.
PyObject *raiseCameraError(int code, const std::string &message);

// Raises CameraError "Error %x :%s" for a negative library code and returns
// null, so that a method can `return raiseLibraryError(r);`.
PyObject *raiseLibraryError(int code);

// The handle of `self`, or null after "close"; methods treat a closed camera
// as a port that is not open.
void *cameraHandle(PyObject *self);

// Code a closed camera reports instead of passing a freed handle on.
constexpr int kClosedCode = -1019;

// Reads the "Vref" attribute as a float into *vref. Returns false when the
// attribute is missing (no exception) or, with an exception set, when it is
// not a number; check PyErr_Occurred() to tell them apart.
bool cameraVref(PyObject *self, double *vref);

// Module functions (ports.cpp).
PyObject *openPort(PyObject *, PyObject *args);
PyObject *closePort(PyObject *, PyObject *args);
PyObject *readByte(PyObject *, PyObject *args);
PyObject *writeByte(PyObject *, PyObject *args);

// getProperty / setProperty value conversions (property_value.cpp).
PyObject *getProperty(PyObject *self, PyObject *args);
PyObject *setProperty(PyObject *self, PyObject *args);
PyObject *getSerial(PyObject *self, PyObject *);

}  // namespace kvcam
