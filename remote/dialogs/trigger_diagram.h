// The timing diagram of the trigger dialog: the trigger pulse, the sync
// pulse and, as a blue bar, the time the shutter is open for the chosen
// trigger mode word. Pulses are drawn in the polarity the word selects.
#pragma once

#include <wx/panel.h>

#include <cstdint>

namespace kvremote {

class TriggerDiagram : public wxPanel {
public:
    TriggerDiagram(wxWindow *parent, wxWindowID id);
    void setWord(uint32_t word);

private:
    void onPaint(wxPaintEvent &event);
    uint32_t word_ = 0;
};

}  // namespace kvremote
