// The camera commands shared by the main window and the browser: error reports,
// the reset routine and the information listing.
#pragma once

#include "kvcam.h"
#include "shell.h"

#include <string>

namespace kvremote {

// Logs the library text of `code` as an error and shows "Error. See log window";
// the unknown-property code is ignored.
// `api` is the table of the camera the code came from.
void reportError(int code, Shell &shell, const CamctlApi &api);

// Marks the camera reset, forgets its masks and resets it behind the busy
// cursor and the "Resetting Camera" status; logs "Camera reset." and shows
// "Status OK", or logs the failure and shows "Error. See log window".
void resetRoutine(KVCam &cam, Shell &shell);

// A property value as the info box shows it: flag fields (a flags byte, or
// an integer whose name ends in "Flags") in hexadecimal as kvctl shows them,
// "0x%02X" for a flags byte and "0x%08X" for a 32-bit word; other values as
// formatValue() gives them.
std::string infoValue(const std::string &name, const CameraValue &v);

// Every property of the camera, one "%24s : %s\n" line each.
std::string infoListing(KVCam &cam);

}  // namespace kvremote
