/*
 * Returns the 1024-family table; the first call loads both family libraries.
 */
#include "camctl_api.h"

#include "family_library.h"

namespace kvremote {

const CamctlApi &camctlApi() { return kvfamily::familyLibrary(kvfamily::Family::F1024).api; }

}  // namespace kvremote
