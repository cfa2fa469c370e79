// The Tools menu EEPROM commands: dump of the whole EEPROM or of its settings
// to a hex file, and recovery of an EEPROM from a hex file.
#pragma once

#include "kvcam.h"
#include "prompt.h"
#include "shell.h"

#include "hex_image.h"

#include <span>
#include <string>

namespace kvremote {

// "Dump EEPROM..." (settingsOnly false) and "Dump Settings...": picks the
// address ranges from the camera's family, EEPROM size and firmware version
// and dumps them.
void dumpCommand(KVCam &cam, bool settingsOnly, Prompt &prompt, Shell &shell);

// Asks for a file, reads the ranges behind a progress dialog and writes the
// file. 0, or the negative code that stopped it (also when cancelled: -1).
int dumpToFile(KVCam &cam, std::span<const kvhex::AddressRange> ranges, Prompt &prompt, Shell &shell);

// "EEPROM Recovery...": asks for a hex file, checks its structure and whose
// camera it belongs to, asks for confirmation and programs the EEPROM behind a
// progress dialog. After a complete programming the camera is reset, closed
// and reopened; a failed one is reported with the bytes written and leaves
// the camera open as it is, to program again. The programming result, 0 when
// it did not start.
int recoveryCommand(KVCam &cam, bool expert, Prompt &prompt, Shell &shell);

}  // namespace kvremote
