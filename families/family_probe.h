// Finds the family of the camera on a port before it is opened.
//
// The probe sends one carriage return (0x0D) and listens:
//  - a 640-family microcontroller takes it as an empty command line and
//    answers with a line end and its prompt "=>";
//  - a 1024-family camera takes it as a read of register 13 and answers with
//    exactly one byte, the register's value.
// Neither changes anything in the camera: the microcontroller runs no command
// for an empty line, and a register read has no effect. The cost is one
// exchange: one byte out, one reply (1 byte, or the 3 bytes "\r=>"), plus a
// pause of 50 ms after a one-byte reply that shows no prompt follows. Input
// pending before the probe is discarded first.
#pragma once

#include "family.h"

#include <optional>
#include <string>

namespace kvfamily {

enum class ProbeOutcome {
    Found,           // `family` answered
    NoAnswer,        // nothing came back
    Unrecognised,    // bytes came back, but as neither family answers
    PortUnavailable  // the port could not be opened
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::NoAnswer;
    Family family = Family::F1024;
    std::string message;  // for every outcome but Found: what went wrong, naming the port
    std::string reply;    // the bytes that came back
};

// Opens `port`, probes it and closes it again.
ProbeResult probeFamily(const std::string &port);

// The family that `reply` (every byte that came back) shows; nothing when it
// fits neither family.
std::optional<Family> familyOfReply(const std::string &reply);

// Milliseconds of a reply wait, stretched by CAMCTL_TIMEOUT_SCALE as the
// libraries stretch theirs (a factor from 1 to 1000).
int scaledWait(int ms);

}  // namespace kvfamily
