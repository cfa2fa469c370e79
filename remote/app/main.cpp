// KVRemote entry point: the usage and the display check come before the
// toolkit, which cannot start without a display.
#include "command_line.h"
#include "kvremote_app.h"

wxIMPLEMENT_APP_NO_MAIN(kvremote::KVRemoteApp);

int main(int argc, char **argv) {
    if (auto rc = kvremote::beforeToolkit(argc, argv)) return *rc;
    // A start that failed (no display, a wrong option) gives 1.
    const int rc = wxEntry(argc, argv);
    return rc < 0 ? 1 : rc;
}
