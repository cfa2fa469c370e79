// AboutDialog: banner, program title, a few lines about the program and the
// program and library versions.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace kvremote {

class AboutDialog : public wxDialog {
public:
    explicit AboutDialog(wxWindow *parent);
    wxTextCtrl *versions() const { return versions_; }

private:
    wxTextCtrl *versions_;
};

}  // namespace kvremote
