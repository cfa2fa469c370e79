// kvctl's settings-file reader: any text is parsed into settings or refused with
// the line at fault; nothing reaches a camera.
#include "settings_file.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<kvctl::Setting> settings;
    kvctl::parseSettings(std::string_view(reinterpret_cast<const char *>(data), size), "fuzz", &settings);
    for (kvctl::Setting &s : settings) s.value.record();
    return 0;
}
