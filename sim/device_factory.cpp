/*
 * Builds the simulated device for a type code: it looks up the model, rejects codes the table does
 * not carry, then makes a Pic640 for the 640 family or a Camera1024 for any other, passing on only
 * the options that device takes. On failure the result is null, and the message goes to *error
 * only when that pointer is non-null.
 */
#include "device_factory.h"

#include "model_table.h"
#include "pic640.h"

namespace kvsim {
namespace {

bool wantsRegisterCameraOptions(const DeviceOptions &o) {
    return o.header != HeaderVariant::Current || o.fault != Fault::None || o.eepromStuckBusy;
}

}  // namespace

std::unique_ptr<Device> makeDevice(uint32_t typeCode, const DeviceOptions &options, std::string *error) {
    const auto &model = kvmodels::lookupModel(typeCode);
    // A record whose code differs from the one asked for counts as unknown, just like a zero code.
    if (model.typeCode == 0 || model.typeCode != typeCode) {
        if (error) *error = "unknown camera type code " + std::to_string(typeCode);
        return nullptr;
    }
    if (kvmodels::isFamily640(model)) {
        if (wantsRegisterCameraOptions(options)) {
            if (error) *error = std::string("header and fault options apply to 1024-family models only, not to ") + model.name;
            return nullptr;
        }
        auto pic = std::make_unique<Pic640>(typeCode, options.serial);
        pic->setReplyDelay(options.replyDelay);
        return pic;
    }
    Camera1024Options camOptions;
    camOptions.serial = options.serial;
    camOptions.header = options.header;
    auto cam = std::make_unique<Camera1024>(typeCode, camOptions);
    if (options.fault != Fault::None) cam->injectFault(options.fault, options.faultCount, options.faultAfter);
    cam->setEepromStuckBusy(options.eepromStuckBusy);
    cam->setReplyDelay(options.replyDelay);
    return cam;
}

}  // namespace kvsim
