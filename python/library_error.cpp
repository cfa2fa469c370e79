// Library result codes as Python exceptions.
#include "kvcam_module.h"

#include <cstdio>
#include <string>

#include "camctl.h"
#include "library_lock.h"

namespace kvcam {

PyObject *raiseLibraryError(int code) {
    // The code goes out as its 32-bit pattern in hex (-1018 reads "fffffc06").
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
    std::string text = std::string("Error ") + hex + " :" + libraryErrorText(code);
    PyErr_SetString(PyExc_SystemError, text.c_str());
    return nullptr;
}

}  // namespace kvcam
