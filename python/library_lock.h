// Calls into the camera library from kvcam: made with the interpreter lock
// released, so other Python threads run during a slow camera exchange, and
// one at a time, since the library keeps its error and version texts (and a
// camera its exchange) in shared buffers.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <mutex>
#include <string>

namespace kvcam {

// The one lock of the module's library calls.
std::mutex &libraryMutex();

// Runs `call` with the interpreter lock released and the library lock held.
// The library lock is taken only after the interpreter lock is given up, so a
// thread waiting for it never holds up the interpreter. `call` must not touch
// Python objects; it copies what it needs from library buffers before it
// returns.
template <class Call>
auto libraryCall(Call &&call) -> decltype(call()) {
    PyThreadState *state = PyEval_SaveThread();
    std::unique_lock lock(libraryMutex());
    auto result = call();
    lock.unlock();
    PyEval_RestoreThread(state);
    return result;
}

// The library's text for `code`, copied under the library lock.
std::string libraryErrorText(int code);

}  // namespace kvcam
