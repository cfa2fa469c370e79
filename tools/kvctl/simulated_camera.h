// A simulated camera served in-process on a pseudo-terminal, so that kvctl
// runs on machines without cameras.
#pragma once

#include <memory>
#include <string>

namespace kvctl {

class SimulatedCamera {
public:
    // Starts a camera of the named model (a name from the model table, case
    // ignored, or its type code). Throws std::runtime_error with a message for
    // an unknown model.
    explicit SimulatedCamera(const std::string &model);
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera &) = delete;
    SimulatedCamera &operator=(const SimulatedCamera &) = delete;

    // The port to open.
    const std::string &port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The model names --simulate accepts with their type codes, comma separated.
std::string simulatedModelNames();

}  // namespace kvctl
