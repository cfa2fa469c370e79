#include "about_dialog.h"

#include "startup_rules.h"

#include "camctl_api.h"
#include "family_library.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace kvremote {

namespace {

// Window ids of the dialog's controls. Only the version box is kept as a member; the others can be
// found again through these ids.
enum { ID_BANNER = 10019, ID_SEPARATOR = 10017, ID_TITLE = 10049, ID_ABOUT_TEXT = 10022, ID_VERSIONS = 10050,
       ID_NOTE = 10051 };

// The banner: a dark band with the program name, drawn rather than shipped.
wxBitmap banner() {
    // The 360 x 56 size is repeated in the loop bound, the gradient divisor and the line height
    // below, so change all of them together.
    wxBitmap bmp(360, 56);
    wxMemoryDC dc(bmp);
    for (int x = 0; x < 360; ++x) {
        // Horizontal gradient in integer arithmetic: the grey level runs from 20 at x = 0 to 79 at
        // x = 359 (20 + 359 * 60 / 360). Blue is 60 higher, so at most 139, which stays within
        // unsigned char.
        unsigned char c = static_cast<unsigned char>(20 + x * 60 / 360);
        dc.SetPen(wxPen(wxColour(c, c, static_cast<unsigned char>(c + 60))));
        dc.DrawLine(x, 0, x, 56);
    }
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(18, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawText("Korvelt KVRemote", 14, 12);
    // Deselecting the bitmap from the memory DC before it is returned ends the drawing, so the
    // bitmap can be shown by another control.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

}  // namespace

AboutDialog::AboutDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "About KVRemote", wxDefaultPosition, wxDefaultSize) {
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticBitmap(this, ID_BANNER, banner()), 0, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(new wxStaticLine(this, ID_SEPARATOR), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto *title = new wxStaticText(this, ID_TITLE, "-- KVRemote --");
    title->SetFont(title->GetFont().Scaled(1.6f).Bold());
    sizer->Add(title, 0, wxALIGN_CENTER | wxALL, 5);
    sizer->Add(new wxStaticText(this, ID_ABOUT_TEXT,
                                "Camera remote control software\n"
                                "for Korvelt Camera Link cameras:\n"
                                "open cameras, inspect their settings and\n"
                                "dump or recover their EEPROM."),
               0, wxALIGN_CENTER | wxALL, 5);
    // Both families' libraries are loaded; each names its own version.
    const std::string v1024 = kvfamily::familyLibrary(kvfamily::Family::F1024).api.getVersion();
    // Each version is held in a std::string first, so the c_str() pointers below stay valid for
    // the whole aboutVersionText call.
    const std::string v640 = kvfamily::familyLibrary(kvfamily::Family::F640).api.getVersion();
    // The combined text is UTF-8, so it is converted with FromUTF8. The box is multiline and
    // read-only at a fixed 340 x 66.
    versions_ = new wxTextCtrl(this, ID_VERSIONS, wxString::FromUTF8(aboutVersionText(v1024.c_str(), v640.c_str())),
                               wxDefaultPosition, wxSize(340, 66), wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(versions_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticText(this, ID_NOTE, wxString::FromUTF8(camctlApi().getCopyright())), 0, wxALL, 5);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(sizer);
}

}  // namespace kvremote
