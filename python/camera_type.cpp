// The kvcam.Camera type: creation, deallocation, and the attribute dictionary
// that sits in front of the method table.
#include "kvcam_module.h"

#include "camctl.h"
#include "library_lock.h"

namespace kvcam {
namespace {

constexpr double kDefaultVref = 1.25;  // volts, reference of the DAC conversions

// Attribute lookup: a stored attribute wins over a method of the same name.
PyObject *cameraGetAttr(PyObject *self, PyObject *name) {
    auto *cam = reinterpret_cast<CameraObject *>(self);
    if (cam->attributes != nullptr) {
        PyObject *value = PyDict_GetItemWithError(cam->attributes, name);
        if (value != nullptr) return Py_NewRef(value);
        if (PyErr_Occurred()) return nullptr;
    }
    return PyObject_GenericGetAttr(self, name);
}

// Attribute store and delete: everything lives in the object's own dictionary.
int cameraSetAttr(PyObject *self, PyObject *name, PyObject *value) {
    auto *cam = reinterpret_cast<CameraObject *>(self);
    if (cam->attributes == nullptr) {
        cam->attributes = PyDict_New();
        if (cam->attributes == nullptr) return -1;
    }
    if (value != nullptr) return PyDict_SetItem(cam->attributes, name, value);
    int found = PyDict_Contains(cam->attributes, name);
    if (found < 0) return -1;
    if (found == 0) {
        PyErr_SetString(PyExc_AttributeError, "delete non-existing Camera attribute");
        return -1;
    }
    return PyDict_DelItem(cam->attributes, name);
}

int cameraTraverse(PyObject *self, visitproc visit, void *arg) {
    Py_VISIT(reinterpret_cast<CameraObject *>(self)->attributes);
    return 0;
}

int cameraClear(PyObject *self) {
    Py_CLEAR(reinterpret_cast<CameraObject *>(self)->attributes);
    return 0;
}

// A camera that the script dropped without "close" still holds its port; it is
// closed here so that the port can be opened again.
void cameraDealloc(PyObject *self) {
    auto *cam = reinterpret_cast<CameraObject *>(self);
    PyObject_GC_UnTrack(self);
    closeCamera(cam);
    cameraClear(self);
    PyObject_GC_Del(self);
}

}  // namespace

PyTypeObject CameraType = [] {
    PyTypeObject t{};
    Py_SET_REFCNT(reinterpret_cast<PyObject *>(&t), 1);  // static type: never freed
    t.tp_name = "kvcam.Camera";
    // The class doc string of kvcam.pyi.
    t.tp_doc = "An open camera. Attributes may be stored on it freely; \"Vref\" (volts,\n"
               "default 1.25) is the reference of the DAC voltage conversions.\n"
               "Dropping the last reference closes the camera if \"close\" was not called;\n"
               "as a context manager it is closed at the end of the \"with\" block.";
    t.tp_basicsize = sizeof(CameraObject);
    t.tp_dealloc = cameraDealloc;
    t.tp_getattro = cameraGetAttr;
    t.tp_setattro = cameraSetAttr;
    t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    t.tp_traverse = cameraTraverse;
    t.tp_clear = cameraClear;
    t.tp_methods = cameraMethods;
    return t;
}();

int closeCamera(CameraObject *self) {
    // Under the library lock: a call on another thread finishes with the
    // handle before it is freed, and none starts with it afterwards.
    return libraryCall([self] {
        if (self->handle == nullptr) return 0;
        int r = kvCloseCom(self->handle);
        // A failed close keeps the library's context, so the handle stays ours.
        // A closed camera is no longer a valid one.
        if (r == 0) {
            self->handle = nullptr;
            self->flags &= ~kFlagValid;
        }
        return r;
    });
}

PyObject *newCamera(void *handle, bool valid) {
    auto *cam = PyObject_GC_New(CameraObject, &CameraType);
    if (cam == nullptr) {
        libraryCall([handle] { return kvCloseCamera(handle); });
        return nullptr;
    }
    cam->handle = handle;
    cam->flags = 0;
    cam->attributes = nullptr;
    PyObject_GC_Track(reinterpret_cast<PyObject *>(cam));
    PyObject *vref = PyFloat_FromDouble(kDefaultVref);
    if (vref == nullptr || PyObject_SetAttrString(reinterpret_cast<PyObject *>(cam), "Vref", vref) < 0) {
        Py_XDECREF(vref);
        Py_DECREF(cam);  // deallocation closes the camera
        return nullptr;
    }
    Py_DECREF(vref);
    if (valid) cam->flags |= kFlagValid;
    return reinterpret_cast<PyObject *>(cam);
}

void *cameraHandle(PyObject *self) { return reinterpret_cast<CameraObject *>(self)->handle; }

bool cameraVref(PyObject *self, double *vref) {
    auto *cam = reinterpret_cast<CameraObject *>(self);
    if (cam->attributes == nullptr) return false;
    PyObject *value = PyDict_GetItemString(cam->attributes, "Vref");
    if (value == nullptr) return false;
    // The dictionary lends its reference only: a __float__ that deletes or
    // replaces cam.Vref would free the object while it is being converted.
    Py_INCREF(value);
    double v = PyFloat_AsDouble(value);
    Py_DECREF(value);
    if (v == -1.0 && PyErr_Occurred()) return false;
    *vref = v;
    return true;
}

}  // namespace kvcam
