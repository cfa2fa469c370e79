// RegisterDialog ("Registers"): raw register access on the current camera.
// A port tree (id 10057) mirrors the main window's camera browser, so choosing
// a port here selects it there and makes its camera the current one; four
// register rows; "Reread all"; and a read-only field (id 10058) that names the
// current camera and lists the register writes made in this dialog.
// Modeless; closing destroys it.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <string>
#include <vector>

class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace kvremote {

class RegisterEntry;

enum : int {
    ID_REGDLG_PORTS = 10057,
    ID_REGDLG_INFO = 10058,
    ID_REGDLG_ROW1 = 10059,  // rows 10059..10062
    ID_REGDLG_REREAD = 10063,
};

inline constexpr const char *kRegisterNote = "The register control refers to the active (selected) camera!";

class RegisterDialog : public wxDialog {
public:
    explicit RegisterDialog(wxWindow *parent);
    ~RegisterDialog() override;

    RegisterEntry *row(int i) const { return rows_.at(static_cast<size_t>(i)); }
    wxTreeCtrl *ports() const { return ports_; }
    wxTextCtrl *info() const { return info_; }

    // Lists the main browser's ports again and marks the selected one.
    void syncPorts();
    // Every row reads its register again, as after Enter in its address field.
    void rereadAll();

private:
    void updateInfo();
    void onPortChosen(wxTreeEvent &event);
    void onBrowserSelection(wxTreeEvent &event);
    void onReread(wxCommandEvent &event);
    void onActivate(wxActivateEvent &event);
    void onClose(wxCloseEvent &event);

    wxTreeCtrl *ports_;
    wxTextCtrl *info_;
    std::array<RegisterEntry *, 4> rows_{};
    std::vector<std::string> writes_;
    bool syncing_ = false;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
