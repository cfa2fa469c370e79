// KVRemote entry point.
#include "kvremote_app.h"

wxIMPLEMENT_APP(kvremote::KVRemoteApp);
