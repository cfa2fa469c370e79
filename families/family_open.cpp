/*
 * Opens a camera through the library of its family, probing the port first when no family is
 * given. Probe failures become library-style error codes, and an unloaded library returns its load
 * error. A failed open clears the handle, and a port error is explained by the port check.
 */
#include "family_open.h"

#include "family_probe.h"
#include "port_check.h"

namespace kvfamily {

FamilyOpen openCamera(const std::string &port, std::optional<Family> family) {
    FamilyOpen result;
    if (!family) {
        ProbeResult probe = probeFamily(port);
        switch (probe.outcome) {
        case ProbeOutcome::Found: break;
        case ProbeOutcome::NoAnswer: result.code = KV_ERR_TIMEOUT; break;
        case ProbeOutcome::PortUnavailable: result.code = KV_ERR_PORT; break;
        case ProbeOutcome::Unrecognised: result.code = KV_ERR_COMM; break;
        }
        // Any outcome but Found returns here, so `library` stays null and the probe's message is
        // kept.
        if (probe.outcome != ProbeOutcome::Found) {
            result.message = probe.message;
            return result;
        }
        family = probe.family;
        result.detected = true;
    }
    const FamilyLibrary &lib = familyLibrary(*family);
    result.library = &lib;
    if (!lib.loaded) {
        result.code = KV_ERR_LOAD;
        result.message = lib.error;
        return result;
    }
    result.code = lib.api.openCamera(port.c_str(), &result.handle);
    if (result.code < 0) {
        result.handle = nullptr;
        if (result.code == KV_ERR_PORT) result.message = portProblem(port);
    }
    return result;
}

}  // namespace kvfamily
