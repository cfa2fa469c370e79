// The camera commands shared by the main window and the browser: error reports,
// the reset routine and the information listing.
#pragma once

#include "kvcam.h"
#include "shell.h"

#include <string>

namespace kvremote {

// Logs the library text of `code` as an error and shows "Error. See log window";
// the unknown-property code is ignored.
void reportError(int code, Shell &shell, const CamctlApi &api = camctlApi());

// Marks the camera reset, forgets its masks and resets it behind the busy
// cursor and the "Resetting Camera" status. The reset's own result is not used.
void resetRoutine(KVCam &cam, Shell &shell);

// Every property of the camera, one "%24s : %s\n" line each.
std::string infoListing(KVCam &cam);

}  // namespace kvremote
