// Opening a camera with the library of its family: the family named by the
// user, or the one the probe finds on the port.
#pragma once

#include "family_library.h"

#include <optional>
#include <string>

namespace kvfamily {

struct FamilyOpen {
    // The open's result: the library's code (0, 2, 32 or negative), or for a
    // failed detection -1018 (no answer), -1019 (port unavailable), -1023
    // (an answer of neither family), -958 (library not loaded).
    int code = KV_ERR_GENERAL;
    void *handle = nullptr;  // set when code >= 0
    // The family's library; null when detection found no family.
    const FamilyLibrary *library = nullptr;
    // Set when the failure needs more words than the library's message: a
    // failed detection, a missing library, why the port could not be opened.
    std::string message;
    bool detected = false;  // the family came from the probe
};

// Opens the camera on `port`. `family` names the family; nothing detects it.
FamilyOpen openCamera(const std::string &port, std::optional<Family> family);

}  // namespace kvfamily
