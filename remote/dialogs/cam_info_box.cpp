/*
 * Shows infoListing(cam) in a resizable dialog, as read-only, scrollable, fixed-pitch text with an
 * OK button; the text is filled once at construction and is not updated afterwards.
 */
#include "cam_info_box.h"

#include "camera_commands.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace kvremote {

CamInfoBox::CamInfoBox(wxWindow *parent, KVCam &cam)
    : wxDialog(parent, wxID_ANY, "Camera Properties", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(480, 240),
                           wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
    text_->SetFont(wxFont(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    text_->SetValue(wxString::FromUTF8(infoListing(cam)));
    // Proportion 1 with wxEXPAND lets the text field grow when the resize border is dragged.
    sizer->Add(text_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(sizer);
}

}  // namespace kvremote
