/*
 * One Registry for the whole process, created on first use.
 */
#include "registry.h"

namespace comio {

Registry &registry() {
    static Registry r;
    return r;
}

}  // namespace comio
