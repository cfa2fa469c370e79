// Named camera properties: Python values to and from the library's value
// records.
#include "kvcam_module.h"

#include <climits>
#include <cstring>

#include "camctl.h"
#include "library_lock.h"

#include <string>
#include <vector>

namespace kvcam {
namespace {

// The Python value of a fetched record; null with TypeError set when the
// record holds nothing that can be converted.
PyObject *fromCameraValue(const CameraValue &v) {
    PyObject *result = nullptr;
    switch (v.type) {
    case CV_FLAGS: case CV_OWN: case CV_SMALL: case CV_INT16: case CV_INT24:
        result = PyLong_FromLong(v.value.i);
        break;
    case CV_UINT32:
        result = PyLong_FromUnsignedLong(v.value.u);
        break;
    case CV_ARRAY:
        if (v.count < 0 || (v.count > 0 && v.value.a == nullptr)) break;
        result = PyTuple_New(v.count);
        for (int i = 0; result != nullptr && i < v.count; ++i) {
            PyObject *item = PyLong_FromLong(v.value.a[i]);
            if (item == nullptr) Py_CLEAR(result);
            else PyTuple_SET_ITEM(result, i, item);
        }
        break;
    case CV_FLOAT:
        result = PyFloat_FromDouble(v.value.f);
        break;
    case CV_STRING:
        if (v.value.s != nullptr) result = PyUnicode_DecodeUTF8(v.value.s, static_cast<Py_ssize_t>(std::strlen(v.value.s)), "replace");
        break;
    default:
        result = PyUnicode_FromString("<unsupported>");
        break;
    }
    if (result == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_TypeError, "CameraValue conversion failed");
    return result;
}

// Fills a set request from a Python int or float; false with an exception set
// for any other value or an int that no 32-bit field holds.
bool toCameraValue(PyObject *value, CameraValue *out) {
    if (PyLong_Check(value)) {
        long long n = PyLong_AsLongLong(value);
        if (n == -1 && PyErr_Occurred()) return false;
        if (n < INT_MIN || n > static_cast<long long>(UINT_MAX)) {
            PyErr_SetString(PyExc_OverflowError, "property value does not fit 32 bits");
            return false;
        }
        PySys_WriteStdout("got int property\n");
        // Type 2: the library takes the property's own integer type.
        if (n > INT_MAX) out->value.u = static_cast<unsigned>(n);
        else out->value.i = static_cast<int>(n);
        out->type = CV_OWN;
        return true;
    }
    if (PyFloat_Check(value)) {
        PySys_WriteStdout("got float property\n");
        out->value.f = static_cast<float>(PyFloat_AS_DOUBLE(value));
        out->type = CV_FLOAT;
        return true;
    }
    PyErr_SetString(PyExc_TypeError, "illegal type for setProperty()");
    return false;
}

}  // namespace

namespace {

// A property fetched under the library lock, with its array or string copied
// out of the library's buffers and the error text of a failure.
struct Fetched {
    int result = 0;
    CameraValue value{};
    std::vector<int> array;
    std::string text;
    std::string error;
};

Fetched fetch(PyObject *self, const std::string &name) {
    auto *cam = reinterpret_cast<CameraObject *>(self);
    return libraryCall([&] {
        Fetched f;
        void *h = cam->handle;
        f.result = h != nullptr ? kvGetProperty(h, name.c_str(), &f.value) : kClosedCode;
        if (f.result == 0 && f.value.type == CV_ARRAY && f.value.value.a != nullptr && f.value.count > 0) {
            f.array.assign(f.value.value.a, f.value.value.a + f.value.count);
            f.value.value.a = f.array.data();
        }
        if (f.result == 0 && f.value.type == CV_STRING && f.value.value.s != nullptr) f.text = f.value.value.s;
        if (f.result != 0) {
            const char *text = kvGetErrorString(f.result);
            f.error = text != nullptr ? text : "";
        }
        return f;
    });
}

}  // namespace

PyObject *getProperty(PyObject *self, PyObject *args) {
    const char *name;
    if (!PyArg_ParseTuple(args, "s", &name)) return nullptr;
    Fetched f = fetch(self, name);
    if (f.result == KV_ERR_UNKNOWN_PROPERTY) {
        PyErr_SetString(PyExc_AttributeError, "No such property");
        return nullptr;
    }
    if (f.result != 0) return raiseCameraError(f.result, f.error);
    if (!f.array.empty()) f.value.value.a = f.array.data();  // the copies moved with the record
    if (f.value.type == CV_STRING && f.value.value.s != nullptr) f.value.value.s = f.text.c_str();
    return fromCameraValue(f.value);
}

PyObject *setProperty(PyObject *self, PyObject *args) {
    const char *name;
    PyObject *value;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    CameraValue v{};
    if (!toCameraValue(value, &v)) return nullptr;
    auto *cam = reinterpret_cast<CameraObject *>(self);
    std::string n(name);
    int r = libraryCall([&] {
        void *h = cam->handle;
        return h != nullptr ? kvSetProperty(h, n.c_str(), &v) : kClosedCode;
    });
    if (r < 0) return raiseLibraryError(r);
    return PyLong_FromLong(r);
}

// The serial number, unchecked: a failing fetch gives its code back as the
// number, as the other unchecked methods do.
PyObject *getSerial(PyObject *self, PyObject *) {
    Fetched f = fetch(self, "Serial");
    if (f.result != 0) return PyLong_FromLong(f.result);
    return PyLong_FromUnsignedLong(f.value.value.u);
}

}  // namespace kvcam
