// CamInfoBox: "Camera Properties", every property of a camera in a fixed-pitch
// read-only text field.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace kvremote {

class KVCam;

class CamInfoBox : public wxDialog {
public:
    CamInfoBox(wxWindow *parent, KVCam &cam);
    wxTextCtrl *text() const { return text_; }

private:
    wxTextCtrl *text_;
};

}  // namespace kvremote
