// The rules of one register row: an address and a value typed and shown in
// hex, read on Enter, stepped up or down, written on "Change". Free of
// widgets: the row's panel holds the two texts and calls these.
#pragma once

#include "kvcam.h"
#include "prompt.h"
#include "shell.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvremote {

inline constexpr const char *kNoCurrentCamera = "Current camera not active!";

// What a row works on: the current camera (null when none is selected), the
// operator prompts and the main window's status line.
struct RegisterEnv {
    KVCam *camera;
    Prompt &prompt;
    Shell &shell;
};

// The two texts of a row.
struct RegisterFields {
    std::string address = "00";
    std::string value;
};

// A hexadecimal number of at most 32 bits, with or without "0x", blanks around
// it allowed; no sign.
std::optional<uint32_t> parseHex(const std::string &text);
std::string formatRegisterAddress(uint32_t address);  // "%02lx"
std::string formatRegisterValue(int value);           // "%02x"

// Enter in the address field: reads the register and shows its value. A read
// error goes to the error report and leaves the value as it was.
void readRegisterRow(RegisterFields &fields, const RegisterEnv &env);

// Steps the address by `delta` (wrapping at 32 bits), shows it and reads it.
void stepRegisterRow(RegisterFields &fields, int delta, const RegisterEnv &env);

// "Change": writes the value to the address and puts
// "writeRegister: <value> to $<address>" on the status line. Returns that
// text, empty when nothing was written.
std::string writeRegisterRow(const RegisterFields &fields, const RegisterEnv &env);

}  // namespace kvremote
