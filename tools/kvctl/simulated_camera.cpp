#include "simulated_camera.h"

#include "camera1024.h"
#include "model_table.h"
#include "pic640.h"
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
    if (kvmodels::isFamily640(*m))
        impl_->device = std::make_unique<kvsim::Pic640>(m->typeCode);
    else
        impl_->device = std::make_unique<kvsim::Camera1024>(m->typeCode);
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
