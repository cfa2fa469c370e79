/*
 * Builds an in-process simulated camera for a model given by its table name or its type code. The
 * constructor finds the model record, makes a kvsim device for that type code, and starts a
 * PtyServer on the device; callers then open the path that port returns. Impl holds both objects,
 * so the header needs neither kvsim type. The destructor stops the server first; the members are
 * then destroyed in reverse order, the server before the device.
 */
#include "simulated_camera.h"

#include "device_factory.h"
#include "model_table.h"
#include "pty_server.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace kvctl {

struct SimulatedCamera::Impl {
    std::unique_ptr<kvsim::Device> device;
    std::unique_ptr<kvsim::PtyServer> server;
};

namespace {

// The model a type code names (decimal, or hexadecimal with 0x, as kvsim
// takes it), or null.
const kvmodels::ModelRecord *modelByTypeCode(const std::string &text) {
    // Only text that begins with a digit can be a code, so "0x10" passes on its leading 0, while a
    // sign or a blank is refused.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return nullptr;
    bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    char *end = nullptr;
    errno = 0;
    unsigned long code = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
    // The text is refused if characters follow the number, if the value overflows (errno ERANGE),
    // or if it is a bare "0x".
    if (*end != '\0' || errno != 0 || (hex && text.size() == 2)) return nullptr;
    for (const kvmodels::ModelRecord &m : kvmodels::modelTable())
        if (m.typeCode != 0 && m.typeCode == code) return &m;
    return nullptr;
}

}  // namespace

SimulatedCamera::SimulatedCamera(const std::string &model) : impl_(std::make_unique<Impl>()) {
    const kvmodels::ModelRecord *m = kvmodels::findModelByName(model);
    if (m == nullptr) m = modelByTypeCode(model);
    // A name that matches a record with type code 0 is refused as well, so that only models kvsim
    // can build get through.
    if (m == nullptr || m->typeCode == 0)
        throw std::runtime_error("unknown camera model \"" + model +
                                 "\"; known models (type codes): " + simulatedModelNames());
    std::string error;
    impl_->device = kvsim::makeDevice(m->typeCode, kvsim::DeviceOptions{}, &error);
    if (!impl_->device) throw std::runtime_error("cannot simulate " + model + ": " + error);
    impl_->server = std::make_unique<kvsim::PtyServer>(*impl_->device);
}

SimulatedCamera::~SimulatedCamera() {
    // The server thread uses the device: stop it first.
    if (impl_->server) impl_->server->stop();
}

// The reference points into the server, so it is valid only while this object lives.
const std::string &SimulatedCamera::port() const { return impl_->server->portPath(); }

std::string simulatedModelNames() {
    std::string names;
    for (const kvmodels::ModelRecord &m : kvmodels::modelTable()) {
        // This skips the same type-code-0 records the constructor refuses.
        if (m.typeCode == 0) continue;
        if (!names.empty()) names += ", ";
        names += m.name + std::string(" (") + std::to_string(m.typeCode) + ")";
    }
    return names;
}

}  // namespace kvctl
