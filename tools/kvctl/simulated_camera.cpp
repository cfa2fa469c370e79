#include "simulated_camera.h"

#include "device_factory.h"
#include "model_table.h"
#include "pty_server.h"

#include <stdexcept>

namespace kvctl {

struct SimulatedCamera::Impl {
    std::unique_ptr<kvsim::Device> device;
    std::unique_ptr<kvsim::PtyServer> server;
};

SimulatedCamera::SimulatedCamera(const std::string &model) : impl_(std::make_unique<Impl>()) {
    const kvmodels::ModelRecord *m = kvmodels::findModelByName(model);
    if (m == nullptr || m->typeCode == 0)
        throw std::runtime_error("unknown camera model \"" + model + "\"; known models: " + simulatedModelNames());
    std::string error;
    impl_->device = kvsim::makeDevice(m->typeCode, kvsim::DeviceOptions{}, &error);
    if (!impl_->device) throw std::runtime_error("cannot simulate " + model + ": " + error);
    impl_->server = std::make_unique<kvsim::PtyServer>(*impl_->device);
}

SimulatedCamera::~SimulatedCamera() {
    // The server thread uses the device: stop it first.
    if (impl_->server) impl_->server->stop();
}

const std::string &SimulatedCamera::port() const { return impl_->server->portPath(); }

std::string simulatedModelNames() {
    std::string names;
    for (const kvmodels::ModelRecord &m : kvmodels::modelTable()) {
        if (m.typeCode == 0) continue;
        if (!names.empty()) names += ", ";
        names += m.name;
    }
    return names;
}

}  // namespace kvctl
