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
    return raiseCameraError(r, std::string("Failed to open port:\n") + libraryErrorText(r) + "\n");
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

// Each doc string is the one of kvcam.pyi, after the signature that help()
// and inspect show ("open" and "listPorts" keep their historic texts).
PyMethodDef moduleFunctions[] = {
    {"open", open, METH_VARARGS,
     "open($module, port, force=0, /)\n"
     "--\n"
     "\n"
     "opens camera and returns a camera object\n"},
    {"openPort", openPort, METH_VARARGS,
     "openPort($module, port, /)\n"
     "--\n"
     "\n"
     "Opens a serial port for raw byte access; CameraError \"could not open port\"."},
    {"closePort", closePort, METH_VARARGS,
     "closePort($module, port, /)\n"
     "--\n"
     "\n"
     "Closes a port from openPort; CameraError \"failed closing port\"."},
    {"readByte", readByte, METH_VARARGS,
     "readByte($module, port, /)\n"
     "--\n"
     "\n"
     "One byte within 100 ms; CameraError \"COM error %d\" otherwise."},
    {"writeByte", writeByte, METH_VARARGS,
     "writeByte($module, port, value, /)\n"
     "--\n"
     "\n"
     "Sends the low byte of value; 1 on success."},
    {"listPorts", listPorts, METH_NOARGS,
     "listPorts($module, /)\n"
     "--\n"
     "\n"
     "List all available camera ports\n"
     "Returns a Python list of all available camera port names (string)"},
    {nullptr, nullptr, 0, nullptr},
};

// The module doc string of kvcam.pyi.
constexpr char kModuleDoc[] =
    "Control of Korvelt 1024-family Camera Link cameras from Python.\n"
    "\n"
    "open() gives a Camera; \"with kvcam.open(port) as cam:\" closes it at the end of\n"
    "the block. Failures of the camera library or of a serial port raise\n"
    "CameraError, a SystemError whose message is the library's (\"Error %x :%s\": the\n"
    "library code in hex and its message) and whose .code is the result itself, so\n"
    "scripts tell errors apart without reading the text. Unknown DAC channels,\n"
    "unknown properties and deleting a missing attribute raise AttributeError; bad\n"
    "property values raise TypeError.\n";

PyModuleDef moduleDef = {
    PyModuleDef_HEAD_INIT, "kvcam", kModuleDoc, -1, moduleFunctions, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace kvcam

extern "C" __attribute__((visibility("default"))) PyObject *PyInit_kvcam(void) {
    if (PyType_Ready(&kvcam::CameraType) < 0) return nullptr;
    PyObject *module = PyModule_Create(&kvcam::moduleDef);
    if (module == nullptr) return nullptr;
    if (!kvcam::addCameraError(module)) {
        Py_DECREF(module);
        return nullptr;
    }
    Py_INCREF(&kvcam::CameraType);
    if (PyModule_AddObject(module, "Camera", reinterpret_cast<PyObject *>(&kvcam::CameraType)) < 0) {
        Py_DECREF(&kvcam::CameraType);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
