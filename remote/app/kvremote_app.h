// The application object and the start-up sequence.
#pragma once

#include "prompt.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>
#include <string>

namespace kvremote {

class KVMain;

// Builds the main frame, restores its geometry from the store, reads expert
// mode and shows it. `prompt` replaces the wx dialogs when given. The frame,
// or null when the library check refused the library (the frame then closes
// itself).
KVMain *startUp(std::unique_ptr<Prompt> prompt = nullptr);

class KVRemoteApp : public wxApp {
public:
    // The toolkit's start; a display that cannot be opened is named in one line.
    bool Initialize(int &argc, wxChar **argv) override;
    bool OnInit() override;

private:
    void onQuitTimer(wxTimerEvent &);
    std::unique_ptr<wxTimer> quitTimer_;
};

}  // namespace kvremote
