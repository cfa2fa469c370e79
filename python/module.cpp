// The kvcam module: camera opening, the port list, and the raw port functions.
#include "kvcam_module.h"

#include <string>
#include <vector>

#include "camctl.h"
#include "library_lock.h"

namespace kvcam {
namespace {

// open(port, force=0): a Camera for the port. A camera that opens with a
// warning (invalid header) is handed out only when forced, and then is not
// marked valid.
PyObject *open(PyObject *, PyObject *args) {
    const char *port;
    int force = 0;
    if (!PyArg_ParseTuple(args, "s|i", &port, &force)) return nullptr;
    void *handle = nullptr;
    std::string name(port);
    int r = libraryCall([&] { return kvOpenCamera(name.c_str(), &handle); });
    if (r == 0) return newCamera(handle, true);
    if (r > 0 && force != 0) return newCamera(handle, false);
    if (r > 0) libraryCall([handle] { return kvCloseCamera(handle); });
    std::string text = std::string("Failed to open port:\n") + libraryErrorText(r) + "\n";
    PyErr_SetString(PyExc_SystemError, text.c_str());
    return nullptr;
}

PyObject *listPorts(PyObject *, PyObject *) {
    // The library's list lives in its own buffer: copied under the lock.
    std::vector<std::string> names = libraryCall([] {
        std::vector<std::string> v;
        char **ports = kvPortList();
        for (char **p = ports; p != nullptr && *p != nullptr; ++p) v.emplace_back(*p);
        return v;
    });
    PyObject *list = PyList_New(0);
    if (list == nullptr) return nullptr;
    for (const auto &n : names) {
        PyObject *name = PyUnicode_DecodeFSDefault(n.c_str());
        if (name == nullptr || PyList_Append(list, name) < 0) {
            Py_XDECREF(name);
            Py_DECREF(list);
            return nullptr;
        }
        Py_DECREF(name);
    }
    return list;
}

PyMethodDef moduleFunctions[] = {
    {"open", open, METH_VARARGS, "opens camera and returns a camera object\n"},
    {"openPort", openPort, METH_VARARGS, nullptr},
    {"closePort", closePort, METH_VARARGS, nullptr},
    {"readByte", readByte, METH_VARARGS, nullptr},
    {"writeByte", writeByte, METH_VARARGS, nullptr},
    {"listPorts", listPorts, METH_NOARGS,
     "List all available camera ports\nReturns a Python list of all available camera port names (string)"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef moduleDef = {
    PyModuleDef_HEAD_INIT, "kvcam", nullptr, -1, moduleFunctions, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace kvcam

extern "C" __attribute__((visibility("default"))) PyObject *PyInit_kvcam(void) {
    if (PyType_Ready(&kvcam::CameraType) < 0) return nullptr;
    PyObject *module = PyModule_Create(&kvcam::moduleDef);
    if (module == nullptr) return nullptr;
    Py_INCREF(&kvcam::CameraType);
    if (PyModule_AddObject(module, "Camera", reinterpret_cast<PyObject *>(&kvcam::CameraType)) < 0) {
        Py_DECREF(&kvcam::CameraType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
