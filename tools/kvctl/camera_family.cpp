/*
 * Holds the camctl table chosen at open time; until one is set, calls use the 1024 family's table.
 */
#include "camera_family.h"

#include "family_library.h"
#include "timing_rows.h"

namespace kvctl {

namespace {
const kvremote::CamctlApi *g_api = nullptr;
}  // namespace

const kvremote::CamctlApi &cameraApi() {
    return g_api != nullptr ? *g_api : kvfamily::familyLibrary(kvfamily::Family::F1024).api;
}

void useCameraApi(const kvremote::CamctlApi &api) {
    g_api = &api;
    useFamily640Timing(&api == &kvfamily::familyLibrary(kvfamily::Family::F640).api);
}

}  // namespace kvctl
