// Chooses the simulated device for a model: the register-protocol camera for
// the 1024 family, the microcontroller for the 640 family.
#pragma once

#include "camera1024.h"
#include "device.h"

#include <chrono>
#include <memory>
#include <string>

namespace kvsim {

struct DeviceOptions {
    uint32_t serial = 1000;
    // 1024 family only:
    HeaderVariant header = HeaderVariant::Current;
    Fault fault = Fault::None;
    int faultCount = 1;   // -1: every reply
    int faultAfter = 0;   // normal replies before the fault starts
    bool eepromStuckBusy = false;
    std::chrono::microseconds replyDelay{0};
};

// The device for `typeCode`, or null with a message in *error (an unknown type
// code, or options the family cannot honour).
std::unique_ptr<Device> makeDevice(uint32_t typeCode, const DeviceOptions &options, std::string *error);

}  // namespace kvsim
