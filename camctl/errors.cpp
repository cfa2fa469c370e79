// Result codes and their messages.
#include "camctl.h"

#include <cstdio>

namespace {

struct Message {
    int code;
    const char *text;
};

// Searched linearly and in order, so the first entry with a matching code wins.
constexpr Message kMessages[] = {
    {0, "No Error."},
    {1, "Bad value which was corrected by camera software.\nPlease reread the value."},
    {2, "Invalid header - Camera EEPROM might be corrupt or uninitialized"},
    {32, "Command not supported by this camera"},
    {-2, "General Error"},
    {-860, "Function or command unsupported"},
    {-861, "Unknown case"},
    {-862, "User has cancelled action"},
    {-890, "Memory allocation error"},
    {-891, "Unknown EEPROM size - bad size value ?"},
    {-892, "Header invalid - can not initialize"},
    {-893, "Unsupported Camera model\nPlease upgrade your DLL!"},
    {-894, "Unknown Camera model\nPlease contact support@korvelt.example"},
    {-921, "Invalid Value. Please check range!"},
    {-922, "Property handler missing! (NULL)"},
    {-923, "Property value type mismatch!"},
    {-925, "Property is ReadOnly!"},
    {-926, "Unknown camera property"},
    {-957, "Viredovaro: could not find symbol in DLL"},
    {-958, "Viredovaro: could not load DLL"},
    {-990, "FATAL: Timeout on EEPROM access (busy) !"},
    {-1018, "Communication timeout!"},
    {-1019, "Com port busy or not initialized"},
    {-1020, "Invalid camera return code"},
    {-1021, "Invalid register"},
    {-1022, "Command not acknowledged. Check parity?"},
    {-1023, "Generic communication failure"},
};

// Shared buffer for unknown codes. Every unknown code rewrites it, so an earlier returned text
// changes. The longest output, "Unknown Error 0x" plus eight hex digits, takes 25 bytes with its
// terminator.
char unknownText[40];

}  // namespace

// Returns either a static table string or the shared buffer; neither is to be freed by the caller.
extern "C" const char *kvGetErrorString(int code) {
    for (const auto &m : kMessages)
        if (m.code == code) return m.text;
    // The cast prints the raw two's complement bits, so -1 shows as 0xffffffff and -5 as
    // 0xfffffffb.
    std::snprintf(unknownText, sizeof unknownText, "Unknown Error 0x%08x", static_cast<unsigned>(code));
    return unknownText;
}
