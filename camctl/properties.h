// The property mechanism shared by both builds: lookup by name, fetch by source
// kind, the library-wide enumeration iterator. Each family supplies its table.
#pragma once

#include "camctl.h"

namespace camctl {

// The family's property table, ended by a row whose name is null.
CameraProperty *familyPropertyTable();

// The first row whose name matches without regard to case, or null.
const CameraProperty *findProperty(const char *name);

// Fetches a row's value into *out (type set first). 0, a get function's own
// positive result (32: feature missing), or an error.
int fetchProperty(void *handle, const CameraProperty &row, CameraValue *out);

}  // namespace camctl
