// RegisterEntry: one register row of the register dialog. The address field
// reads the register on Enter, the two buttons step the address, "Change"
// writes the value. It always works on the current (selected) camera.
#pragma once

#include "register_row.h"

#include <wx/panel.h>

#include <functional>
#include <string>

class wxTextCtrl;

namespace kvremote {

enum : int {
    ID_REG_ADDRESS = 10010,
    ID_REG_INCREMENT = 10011,
    ID_REG_DECREMENT = 10012,
    ID_REG_VALUE = 10013,
    ID_REG_CHANGE = 10014,
};

class RegisterEntry : public wxPanel {
public:
    // `row` (1-based) numbers the fields' accessible names, which would
    // otherwise be the same in every row.
    RegisterEntry(wxWindow *parent, wxWindowID id, int row);

    wxTextCtrl *addressField() const { return address_; }
    wxTextCtrl *valueField() const { return value_; }

    // Called with the status text after each register write.
    void onWritten(std::function<void(const std::string &)> fn) { written_ = std::move(fn); }

private:
    void onAddressEnter(wxCommandEvent &event);
    void onIncrement(wxCommandEvent &event);
    void onDecrement(wxCommandEvent &event);
    void onChange(wxCommandEvent &event);
    // Runs `action` on the row's texts with the current camera, then shows them.
    void run(const std::function<void(RegisterFields &, const RegisterEnv &)> &action);

    wxTextCtrl *address_;
    wxTextCtrl *value_;
    std::function<void(const std::string &)> written_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace kvremote
